#include "tests/server/RideFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/shared/RideRider.h"
#include "platform/AssetFolder.h"

namespace fw::testing {

std::string recordedRide(int level) {
    const std::string path = std::string(FROSTWHEEL_SOURCE_DIR) + "/tests/replays/level" + std::to_string(level) + ".fwr";
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

Ride recordedRideRead(int level) {
    RideExpectations expect;
    const RideReading reading = readRide(recordedRide(level), expect);
    EXPECT_TRUE(reading.ride) << "level " << level << ": " << reading.reason;
    return reading.ride.value_or(Ride{});
}

std::string editedRide(int level, void (*edit)(Ride&)) {
    Ride ride = recordedRideRead(level);
    edit(ride);
    return encodeRide(ride);
}

namespace {

/// `recorded` with one tick's flags toggled by `flip`, cut at `ticks` ticks.
Ride withOneTickChanged(const Ride& recorded, std::uint32_t at, std::uint8_t flip, std::uint32_t ticks) {
    Ride out = recorded;
    out.runs.clear();
    out.ticks = 0;
    for (std::uint32_t i = 0; i < ticks; ++i) out.addTick(i == at ? recorded.flagsAt(i) ^ flip : recorded.flagsAt(i));
    return out;
}

}  // namespace

std::vector<WinningRide> winningRides(int level, int count) {
    // Riding is the slow part: the rides of a level are made once a test program.
    static std::map<int, std::vector<WinningRide>> made;
    static std::unique_ptr<RideRider> rider;
    std::vector<WinningRide>& rides = made[level];
    if (static_cast<int>(rides.size()) >= count) return {rides.begin(), rides.begin() + count};
    if (!rider) rider = std::make_unique<RideRider>(findAssetsFolder());
    const Ride recorded = recordedRideRead(level);
    std::set<std::uint32_t> ticksTaken;
    if (rides.empty()) {
        rides.push_back({recordedRide(level), recorded.ticks});
    }
    for (const WinningRide& w : rides) ticksTaken.insert(w.ticks);
    // The simulation is chaotic: a few idle ticks first almost never win again, but one tick of
    // steering changed often does, in another time. Such a ride ends where its win hands off.
    static std::map<int, std::uint32_t> tried;
    for (std::uint32_t& n = tried[level]; n < 2 * recorded.ticks && static_cast<int>(rides.size()) < count; ++n) {
        const std::uint8_t flip = n < recorded.ticks ? rideflags::LEFT : rideflags::RIGHT;
        const std::uint32_t at = n % recorded.ticks;
        const RideCheck first = rider->check(withOneTickChanged(recorded, at, flip, recorded.ticks));
        if (first.result != RideResult::Win || ticksTaken.count(first.ticks)) continue;
        const Ride ride = withOneTickChanged(recorded, at, flip, first.ticks);
        if (!rider->check(ride).asRecorded) continue;
        ticksTaken.insert(ride.ticks);
        rides.push_back({encodeRide(ride), ride.ticks});
    }
    EXPECT_GE(static_cast<int>(rides.size()), count) << "level " << level << " has too few winning rides";
    return {rides.begin(), rides.begin() + std::min<int>(count, static_cast<int>(rides.size()))};
}

}  // namespace fw::testing
