// A kill while a win is being kept: the ride is written before the best time, and the kept ride
// is the authority for its level's best, so wherever the runner dies among the writes of two
// wins, the next start has a best that is the kept ride's own time, and every record reads whole.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "code/RideFile.h"
#include "tests/game/SimFixture.h"
#include "tests/game/SimProcess.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

const fs::path REPLAYS = fs::path(FROSTWHEEL_SOURCE_DIR) / "tests" / "replays";

TEST(KeptRideKill, AKillAmongAWinsWritesLeavesTheBestOfTheKeptRide) {
    // A slow first win (one finger on the throttle), then the faster keyed ride.
    std::string keyed = testing::readAll(REPLAYS / "level1.sim");
    keyed = keyed.substr(keyed.find("\nstart ") + 1);
    const std::string twoWins = testing::readAll(REPLAYS / "level1_touch.sim") + "click Win.nextLevel\ntick 2\n" + keyed;
    bool cutBetween = false, killedAfterAll = false;
    for (int kill = 1; kill <= 12 && !killedAfterAll; ++kill) {
        SCOPED_TRACE("killed after write " + std::to_string(kill));
        const fs::path dir = testing::freshDataDir(), data = dir / "data";
        fs::create_directories(data);
        std::ofstream(dir / "wins.sim") << twoWins;
        const testing::SimRun killed =
            testing::runSim({"--data", data.string(), "--kill-after-writes", std::to_string(kill), "wins.sim"}, dir);
        killedAfterAll = killed.exitCode == 0;
        ASSERT_TRUE(killedAfterAll || killed.signal == SIGKILL) << "ended otherwise: " << killed.err;

        std::string bestsBefore = testing::readAll(data / "FrostwheelBests.xml");
        const std::string rideBytes = testing::readAll(data / "FrostwheelRide1.fwr");
        std::ofstream(dir / "look.sim") << "tick 212\ndump\n";
        const testing::SimRun look = testing::runSim({"--data", data.string(), "look.sim"}, dir);
        ASSERT_EQ(look.exitCode, 0) << look.err;
        EXPECT_EQ(look.err, "") << "every record reads whole";
        const std::string dump = look.out;
        if (rideBytes.empty()) {
            EXPECT_EQ(testing::dumpField(dump, "bestTime"), "null") << "no ride kept, no best";
            continue;
        }
        auto ride = readRide(rideBytes, {}).ride;
        ASSERT_TRUE(ride) << "the kept ride reads whole";
        const std::string rideTime = std::to_string(ride->timeMs());
        EXPECT_EQ(testing::dumpField(dump, "bestTime"), rideTime);
        EXPECT_NE(testing::readAll(data / "FrostwheelBests.xml").find(">" + rideTime + "<"), std::string::npos)
            << "the record is brought into line with the ride";
        if (bestsBefore.find(">" + rideTime + "<") == std::string::npos) cutBetween = true;
    }
    EXPECT_TRUE(killedAfterAll) << "some kill came after every write";
    EXPECT_TRUE(cutBetween) << "some kill fell between a ride's write and its best's";
}

}  // namespace
}  // namespace fw
