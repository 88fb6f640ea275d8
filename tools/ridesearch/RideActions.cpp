/*
 * Builds rides from equal steps and measures their length and key changes, with neighbouring
 * stretches of the same move joined into one.
 */
#include "tools/ridesearch/RideActions.h"

namespace fw::ridesearch {

Ride mergeSegments(const Ride& ride) {
    Ride out;
    for (const RideSegment& s : ride) {
        // Dropped before the comparison, so equal moves on either side of an empty segment still
        // join.
        if (s.ticks <= 0) continue;
        if (!out.empty() && out.back().action == s.action) out.back().ticks += s.ticks;
        else out.push_back(s);
    }
    return out;
}

Ride rideFromSteps(const std::vector<std::uint8_t>& actions, int stepTicks) {
    Ride ride;
    ride.reserve(actions.size());
    for (std::uint8_t a : actions) ride.push_back({a, stepTicks});
    return mergeSegments(ride);
}

int rideTicks(const Ride& ride) {
    int n = 0;
    for (const RideSegment& s : ride) n += s.ticks;
    return n;
}

// Starts from no keys held and leaves out the final release: throttle then brake counts 3, Up
// down, Up up and Down down.
int keyChanges(const Ride& ride) {
    int changes = 0;
    std::uint8_t held = 0;
    for (const RideSegment& s : ride) {
        std::uint8_t keys = RIDE_ACTIONS[s.action].keys;
        // Count every key that goes down or comes up at this boundary.
        for (std::uint8_t diff = held ^ keys; diff; diff &= diff - 1) ++changes;
        held = keys;
    }
    return changes;
}

}  // namespace fw::ridesearch
