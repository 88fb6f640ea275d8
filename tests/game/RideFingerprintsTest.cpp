// The physics version holds the recorded rides to what they ride to: riding every kept ride file
// of tests/replays again must give the result, ticks, time and fingerprint of fingerprints.txt,
// written under the physics version it names. A change to the bike, the step, the maths or the
// contact rules that moves a ride and keeps the version fails here; so does a raised version
// whose rides were not recorded again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shared/RideFiles.h"
#include "app/shared/RideRider.h"
#include "code/LevelStore.h"
#include "code/RideRecorder.h"
#include "app/shared/GameSession.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

const fs::path REPLAYS = fs::path(FROSTWHEEL_SOURCE_DIR) / "tests" / "replays";

std::string lineOf(const std::string& name, const RideCheck& c) {
    return name + " " + (c.result == RideResult::Win ? "win" : "lost") + " " + std::to_string(c.ticks) + " " +
           std::to_string(c.timeMs) + " " + fingerprintText(c.fingerprint);
}

TEST(RideFingerprints, TheRecordedRidesRideAsTheirPhysicsVersionSays) {
    std::ifstream table(REPLAYS / "fingerprints.txt");
    ASSERT_TRUE(table) << "no fingerprints.txt";
    int version = -1;
    std::vector<std::string> expected;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("physics ", 0) == 0) version = std::stoi(line.substr(8));
        else expected.push_back(line);
    }
    ASSERT_EQ(version, PHYSICS_VERSION)
        << "the physics version was raised: record the rides again (tests/replays/README.md) and write "
           "fingerprints.txt under the new version";

    RideRider rider(defaultAssetsDir());
    RideExpectations expect;
    expect.levelHashes = rider.levelHashes();
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(REPLAYS))
        if (entry.path().extension() == ".fwr") files.push_back(entry.path());
    ASSERT_EQ(files.size(), expected.size()) << "a ride file without its line, or a line without its file";
    for (const std::string& want : expected) {
        const std::string name = want.substr(0, want.find(' '));
        SCOPED_TRACE(name);
        std::string problem;
        auto bytes = readRideFile(REPLAYS / (name + ".fwr"), problem);
        ASSERT_TRUE(bytes) << problem;
        RideReading reading = readRide(*bytes, expect);
        ASSERT_TRUE(reading.ride) << reading.reason;
        const RideCheck check = rider.check(*reading.ride);
        EXPECT_TRUE(check.asRecorded) << check.problem;
        EXPECT_EQ(lineOf(name, check), want)
            << "a change moved this ride: raise PHYSICS_VERSION (code/RideFile.h) and record the rides again";
    }
}

}  // namespace
}  // namespace fw
