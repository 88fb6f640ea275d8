// A kill while a win is being kept: the ride is written before the best time, and the kept ride
// is the authority for its level's best, so wherever the runner dies among the writes of two
// wins, the next start has a best that is the kept ride's own time, and every record reads whole.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "code/Main.h"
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

TEST(KeptRideAtStartUp, OneThatRidesOtherwiseIsSetAsideAndTheRecordStands) {
    // Level 1's recorded ride with the last 20 ticks of its countdown cut off, and level 2's
    // claiming a win in one tick: well-formed files both, neither rides as it says.
    Ride cut = *readRide(testing::readAll(REPLAYS / "level1.fwr"), {}).ride;
    cut.runs.back().ticks -= 20;
    cut.ticks -= 20;
    Ride oneTick = *readRide(testing::readAll(REPLAYS / "level2.fwr"), {}).ride;
    oneTick.runs = {{rideflags::UP, 1}};
    oneTick.ticks = 1;
    const fs::path dir = testing::freshDataDir();
    fs::create_directories(dir);
    std::ofstream(dir / "FrostwheelRide1.fwr", std::ios::binary) << encodeRide(cut);
    std::ofstream(dir / "FrostwheelRide2.fwr", std::ios::binary) << encodeRide(oneTick);
    std::ofstream(dir / "FrostwheelRide3.fwr", std::ios::binary) << testing::readAll(REPLAYS / "level3.fwr");
    std::ofstream(dir / "FrostwheelBests.xml")
        << "<record name=\"FrostwheelBests\"><value key=\"level1\" type=\"number\">11533</value></record>";
    testing::SimGame g({1280, 720}, dir);
    const BestRides& rides = g.game().bestRides();
    EXPECT_EQ(rides.times().best(1), 11533) << "the record's best stands";
    EXPECT_FALSE(rides.times().best(2)) << "no best from a ride that does not ride";
    EXPECT_EQ(rides.times().best(3), 11833) << "a ride that rides is the authority";
    EXPECT_EQ(rides.keptRideState(1), KeptRideState::None);
    EXPECT_TRUE(fs::exists(dir / "FrostwheelRide1.fwr.damaged"));
    EXPECT_TRUE(fs::exists(dir / "FrostwheelRide2.fwr.damaged"));
    const auto report = rides.loadReport();
    ASSERT_EQ(report.size(), 2u);
    EXPECT_NE(report[0].find("damaged (it does not ride as recorded: it did not hand off to the results by its last "
                             "tick, 326); kept as FrostwheelRide1.fwr.damaged, level 1 has no kept ride until its "
                             "next best"),
              std::string::npos)
        << report[0];
}

}  // namespace
}  // namespace fw
