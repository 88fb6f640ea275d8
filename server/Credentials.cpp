/*
 * Makes, hashes, parses and compares player credentials. makeCredentials and parseBearer agree on
 * one shape, 32 hex digits and 64 hex digits, so a pair made here passes the parser once joined by
 * a dot.
 */
#include "server/Credentials.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "platform/core/Sha256.h"

namespace fw::server {

namespace {

// Returns two digits per byte; `bytes` must not exceed 32, the size of the buffer.
std::string randomHex(std::size_t bytes) {
    std::array<std::uint8_t, 32> raw{};
    std::size_t got = 0;
    while (got < bytes) {
        // getrandom may deliver fewer bytes than asked, so the loop continues after what has
        // arrived; a signal (EINTR) just means another try.
        const ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the kernel gave no random bytes");
        }
        got += static_cast<std::size_t>(n);
    }
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        // High half first: byte 0xAF becomes "af".
        out += DIGITS[raw[i] >> 4];
        out += DIGITS[raw[i] & 15];
    }
    return out;
}

}  // namespace

Credentials makeCredentials() { return {randomHex(16), randomHex(32)}; }

std::string secretHash(std::string_view secret) { return hexOf(sha256(secret)); }

bool secretMatches(std::string_view secret, std::string_view keptHash) {
    const std::string given = secretHash(secret);
    if (given.size() != keptHash.size()) return false;
    // Differing bits pile up in one byte, so the loop has no early exit that would show where the
    // first mismatch lies.
    unsigned char differ = 0;
    for (std::size_t i = 0; i < given.size(); ++i)
        differ |= static_cast<unsigned char>(given[i] ^ keptHash[i]);
    return differ == 0;
}

bool isHex(std::string_view text, std::size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::optional<Credentials> parseBearer(std::string_view authorization) {
    constexpr std::string_view PREFIX = "Bearer ";
    if (authorization.substr(0, PREFIX.size()) != PREFIX) return std::nullopt;
    const std::string_view token = authorization.substr(PREFIX.size());
    // Splits at the first dot; a second one would land in the secret and fail isHex.
    const std::size_t dot = token.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view id = token.substr(0, dot), secret = token.substr(dot + 1);
    if (!isHex(id, 32) || !isHex(secret, 64)) return std::nullopt;
    return Credentials{std::string(id), std::string(secret)};
}

}  // namespace fw::server
