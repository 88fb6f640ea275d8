#pragma once
// What a rider can do over a stretch of the race: the keys held down, from a small fixed set that
// covers the moves a player actually makes on this bike.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fw::ridesearch {

/// The race keys a move can hold.
enum RideKey : std::uint8_t { KEY_UP = 1, KEY_DOWN = 2, KEY_LEFT = 4, KEY_RIGHT = 8, KEY_SPACE = 16 };

struct RideAction {
    const char* name;
    std::uint8_t keys;  ///< RideKey bits held for the whole stretch
};

inline constexpr std::array<RideAction, 8> RIDE_ACTIONS{{
    {"throttle", KEY_UP},
    {"throttle+lean back", KEY_UP | KEY_LEFT},
    {"throttle+lean forward", KEY_UP | KEY_RIGHT},
    {"coast", 0},
    {"coast+lean back", KEY_LEFT},
    {"coast+lean forward", KEY_RIGHT},
    {"brake", KEY_DOWN},
    {"throttle+hop", KEY_UP | KEY_SPACE},
}};

/// One held move: an index into RIDE_ACTIONS kept for `ticks` race ticks.
struct RideSegment {
    std::uint8_t action = 0;
    int ticks = 0;
};

using Ride = std::vector<RideSegment>;

/// The key names of the runner's `key` command, in RideKey bit order.
inline constexpr std::array<const char*, 5> RIDE_KEY_NAMES{"Up", "Down", "Left", "Right", "Space"};

/// Joins neighbouring segments that hold the same move.
Ride mergeSegments(const Ride& ride);
/// A ride of equal steps: `actions[i]` held for `stepTicks` ticks each.
Ride rideFromSteps(const std::vector<std::uint8_t>& actions, int stepTicks);
/// Ticks the whole ride lasts.
int rideTicks(const Ride& ride);
/// How many times the held keys change over the ride.
int keyChanges(const Ride& ride);

}  // namespace fw::ridesearch
