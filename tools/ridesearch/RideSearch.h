#pragma once
// The search for a finishing ride: a beam of ride prefixes grown one move at a time, every
// prefix ridden afresh from the race start, ranked by how far along the level it gets without a
// crash, with a beam that widens and steps back when every prefix of it comes to grief.

#include <cstdint>
#include <functional>
#include <string>

#include "tools/ridesearch/ProbePool.h"
#include "tools/ridesearch/RideActions.h"

namespace fw::ridesearch {

struct SearchSettings {
    int stepTicks = 8;         ///< ticks a move is held before the next decision
    int beamWidth = 48;        ///< prefixes kept per decision
    int maxBeamWidth = 480;    ///< the widest the beam grows after repeated collapses
    double maxRaceSeconds = 180;
    double budgetSeconds = 900;  ///< wall-clock time the search may take
    std::uint64_t seed = 1;      ///< ranking noise after a collapse
    double changePenalty = 0.3;  ///< rank, in world units of x, a prefix loses per change of move
    std::function<void(const std::string&)> log;  ///< progress lines, if set
};

struct SearchReport {
    bool found = false;
    Ride ride;               ///< the finishing ride (valid when found)
    RideOutcome outcome;     ///< how that ride went
    double furthestX = 0;    ///< furthest chassis x any prefix reached
    int furthestDepth = 0;   ///< decisions of the deepest prefix
    int collapses = 0;       ///< times the whole beam crashed or stalled
    int widestBeam = 0;
    long long rides = 0;     ///< prefixes ridden
    long long ticks = 0;     ///< race ticks simulated
    double seconds = 0;      ///< wall-clock time
};

/// Searches a finishing ride of the pool's level.
SearchReport searchRide(ProbePool& pool, const SearchSettings& settings);

/// Rewrites a finishing ride so that it changes keys less often: every held move, shortest
/// first, is tried as its neighbours' moves instead, and kept so if the ride still wins and
/// finishes at most `slackTicks` later than the ride given (and, if that one kept the rider on
/// through the hand-off, so does the new one). `outcome` is updated to the kept ride's.
Ride smoothRide(ProbePool& pool, const Ride& ride, RideOutcome& outcome, int slackTicks);

}  // namespace fw::ridesearch
