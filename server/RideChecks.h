#pragma once
// A submitted ride file checked the only way the server believes: its inputs read and ridden
// again in the game's own simulation. Nothing the file claims (its result, its ticks) is taken.

#include <cstdint>
#include <string>
#include <string_view>

namespace fw {
class RideRider;
}

namespace fw::server {

/// What the server makes of a ride file.
struct RideVerdict {
    /// A win on a level the server knows, under its physics version: worth keeping.
    bool ok = false;
    int level = 0;
    /// The ticks the server's own ride took (never the file's claim).
    std::uint32_t ticks = 0;
    std::int64_t timeMs = 0;
    /// On a refusal: the HTTP status, the error code and the reason of docs/api.md.
    int status = 0;
    std::string error;
    std::string reason;
    /// The server's physics version (the answer of a 409 names it).
    int physics = 0;
};

/// The largest ride file the server reads.
inline constexpr std::size_t MAX_RIDE_BYTES = 64 * 1024;

/// Reads `bytes` against the rider's game (its levels and their hashes, the server's physics
/// version), rides its inputs whole and judges the ride by what that ride produced.
RideVerdict checkRideFile(RideRider& rider, std::string_view bytes);

}  // namespace fw::server
