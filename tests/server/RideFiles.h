#pragma once
// The recorded winning rides (tests/replays/levelN.fwr, physics 1) and, for boards with many
// times on one level, more wins of a level made from them: the recorded ride with one tick's
// steering changed, kept when it still wins in a time of its own (each is ridden by a RideRider
// of the test's own).

#include <cstdint>
#include <string>
#include <vector>

#include "code/RideFile.h"

namespace fw::testing {

/// The bytes of tests/replays/level<level>.fwr.
std::string recordedRide(int level);
/// The recorded ride of `level`, read.
Ride recordedRideRead(int level);

/// A winning ride file with the ticks it takes.
struct WinningRide {
    std::string file;
    std::uint32_t ticks = 0;
};

/// `count` winning rides of `level`, each of its own number of ticks, in the order made (the
/// recorded ride first; level 3 has a few dozen). Fails the test when there are not that many.
std::vector<WinningRide> winningRides(int level, int count);

/// `ride`, stored again after `edit`.
std::string editedRide(int level, void (*edit)(Ride&));

}  // namespace fw::testing
