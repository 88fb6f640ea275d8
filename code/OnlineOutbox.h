#pragma once
// The rides waiting for the records server, one a level, as the bytes of their blob.

#include <map>
#include <optional>
#include <string>

namespace fw {

/// Level -> the ride file that waits to be sent.
using Outbox = std::map<int, std::string>;

/// "FWOUTBOX 1\n", then for each ride "<level> <size>\n<bytes>\n", by level, then "END\n".
std::string encodeOutbox(const Outbox& rides);
/// The rides `bytes` holds; nullopt when they are not an outbox as written above, whole.
std::optional<Outbox> decodeOutbox(const std::string& bytes);

/// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "101st", "111th"...
std::string ordinal(long long n);
/// "World 00:09.87", with " · you 7th of 112" when the player has a place (rank above 0).
std::string worldLine(double recordMs, int rank, long long riders);

}  // namespace fw
