#pragma once
// A player's identifier and secret: random from the kernel, the secret kept only as its SHA-256
// and compared in constant time.

#include <optional>
#include <string>
#include <string_view>

namespace fw::server {

struct Credentials {
    std::string id;      ///< 32 hexadecimal digits
    std::string secret;  ///< 64 hexadecimal digits
};

/// New random credentials (getrandom). Throws std::runtime_error when the kernel gives none.
Credentials makeCredentials();

/// The SHA-256 of the secret, as the store keeps it (64 hex digits).
std::string secretHash(std::string_view secret);

/// True when `secret` hashes to `keptHash`, taking the same time wherever they differ.
bool secretMatches(std::string_view secret, std::string_view keptHash);

/// The id and secret of an `Authorization: Bearer <id>.<secret>` value, or nullopt when it is
/// not of that form (lower-case hex of the right lengths).
std::optional<Credentials> parseBearer(std::string_view authorization);

/// True for `length` lower-case hexadecimal digits.
bool isHex(std::string_view text, std::size_t length);

}  // namespace fw::server
