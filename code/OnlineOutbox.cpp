/*
 * Packs the waiting rides into one string and unpacks them again, and words the line about a world
 * record. Each ride is stored behind its byte count, so its bytes may hold newlines or even "END"
 * without confusing decodeOutbox. One bad entry refuses the whole queue.
 */
#include "code/OnlineOutbox.h"

#include <charconv>

#include "code/Medals.h"

namespace fw {

namespace {

constexpr std::string_view OUTBOX_HEADER = "FWOUTBOX 1\n";
// A cut at a ride's end would otherwise read as a shorter queue.
constexpr std::string_view OUTBOX_END = "END\n";

/// A decimal number up to the next `end` character at `at`, which moves past it.
std::optional<long long> numberUpTo(const std::string& bytes, std::size_t& at, char end) {
    const std::size_t stop = bytes.find(end, at);
    // Twelve characters at most keep the number far from overflowing.
    if (stop == std::string::npos || stop == at || stop - at > 12) return std::nullopt;
    long long n = 0;
    auto [ptr, ec] = std::from_chars(bytes.data() + at, bytes.data() + stop, n);
    if (ec != std::errc() || ptr != bytes.data() + stop || n < 0) return std::nullopt;
    at = stop + 1;
    return n;
}

}  // namespace

std::string encodeOutbox(const Outbox& rides) {
    std::string out(OUTBOX_HEADER);
    for (const auto& [level, ride] : rides)
        out += std::to_string(level) + " " + std::to_string(ride.size()) + "\n" + ride + "\n";
    out += OUTBOX_END;
    return out;
}

std::optional<Outbox> decodeOutbox(const std::string& bytes) {
    if (!bytes.starts_with(OUTBOX_HEADER) || !bytes.ends_with(OUTBOX_END) ||
        bytes.size() < OUTBOX_HEADER.size() + OUTBOX_END.size())
        return std::nullopt;
    Outbox rides;
    std::size_t at = OUTBOX_HEADER.size();
    const std::size_t end = bytes.size() - OUTBOX_END.size();
    while (at < end) {
        const auto level = numberUpTo(bytes, at, ' ');
        const auto size = level ? numberUpTo(bytes, at, '\n') : std::nullopt;
        // at is compared with end first, because end - at is unsigned and would wrap. A size must
        // be below the bytes left, so that the closing newline still fits before "END"; a level
        // given twice is refused.
        if (!size || *level > 1000 || at > end || static_cast<unsigned long long>(*size) >= end - at ||
            bytes[at + static_cast<std::size_t>(*size)] != '\n' || rides.count(static_cast<int>(*level)))
            return std::nullopt;
        rides[static_cast<int>(*level)] = bytes.substr(at, static_cast<std::size_t>(*size));
        at += static_cast<std::size_t>(*size) + 1;
    }
    return rides;
}

std::string ordinal(long long n) {
    const long long tens = n % 100, ones = n % 10;
    const char* suffix = "th";
    // 111 leaves 11 and keeps "th", while 121 leaves 21, ends in 1 and gets "st".
    if (tens < 11 || tens > 13) {
        if (ones == 1) suffix = "st";
        else if (ones == 2) suffix = "nd";
        else if (ones == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

std::string worldLine(double recordMs, int rank, long long riders) {
    std::string line = "World " + bestTimeText(recordMs);
    if (rank > 0) line += " \u00B7 you " + ordinal(rank) + " of " + std::to_string(riders);
    return line;
}

}  // namespace fw
