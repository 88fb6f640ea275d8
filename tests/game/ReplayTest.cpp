// The recorded finishing rides under tests/replays, replayed in-process as frostwheel-sim runs
// them: every level can still be finished by its ride, and a ride replays the same every time.
// The rides fetch the game's own house feed from a local server, as a player's game would: the
// levels above 5 start only because that fetch succeeds.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/game/PromotionServer.h"
#include "tests/game/SimFixture.h"
#include "tests/game/SimProcess.h"

namespace fw {
namespace {

using testing::SimGame;

std::string replayScript(int level) {
    std::ifstream file(std::string(FROSTWHEEL_SOURCE_DIR) + "/tests/replays/level" + std::to_string(level) + ".sim");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string lastLine(const std::string& text) {
    std::istringstream lines(text);
    std::string last;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) last = line;
    return last;
}

using testing::dumpField;

class RecordedRide : public ::testing::TestWithParam<int> {};

TEST_P(RecordedRide, FinishesTheLevel) {
    const std::string script = replayScript(GetParam());
    ASSERT_NE(script, "") << "no recorded ride for level " << GetParam();
    SimGame g([](SimOptions& o) { testing::useFeed(o, testing::promotionServer().house()); });
    const std::string dump = lastLine(g.run(script));
    EXPECT_EQ(dumpField(dump, "result"), "win");
    EXPECT_EQ(dumpField(dump, "raceRunning"), "false");
    EXPECT_EQ(dumpField(dump, "isOnline"), "true");
    // Its ride file beside it (made by tests/replays/make-ride-files.sh) is this ride, byte for byte.
    const std::string name = "level" + std::to_string(GetParam()) + ".fwr";
    g.run("save-ride " + (g.dataDir / name).string() + "\n");
    EXPECT_EQ(testing::readAll(g.dataDir / name),
              testing::readAll(std::string(FROSTWHEEL_SOURCE_DIR) + "/tests/replays/" + name))
        << "record the ride files again: tests/replays/make-ride-files.sh";
}

TEST(RecordedRideByTouch, LevelOneFromTheMenuFinishesWithTheTouchHalvesAlone) {
    std::ifstream file(std::string(FROSTWHEEL_SOURCE_DIR) + "/tests/replays/level1_touch.sim");
    std::ostringstream script;
    script << file.rdbuf();
    SimGame g;
    g.run("tick 210\nclick TitleScreen.playTitle\ntick 2\nclick Instructions.playInstr\ntick 2\n"
          "click SelectLevel.containerHolder.zone1.level1\ntick 2\n");
    ASSERT_TRUE(g.showing("ScreenControl2"));
    SimGame ride;
    const std::string dump = lastLine(ride.run(script.str()));
    EXPECT_EQ(dumpField(dump, "result"), "win");
}

INSTANTIATE_TEST_SUITE_P(Levels, RecordedRide, ::testing::Range(1, 21),
                         [](const ::testing::TestParamInfo<int>& info) { return "level" + std::to_string(info.param); });

/// What one replay of a recorded ride came to.
struct ReplayEnd {
    std::string result;
    long handOffTick = -1;  ///< the tick the race stopped running
    std::string gameTime;
};

// Runs the script a frame at a time so that the hand-off is seen on the very tick it happens.
ReplayEnd replayFrameByFrame(const std::string& script, const std::string& dataName) {
    const std::filesystem::path dataDir = testing::freshDataDir() / dataName;
    std::filesystem::create_directories(dataDir);
    SimGame g({1280, 720}, dataDir);
    std::istringstream lines(script);
    std::ostringstream out;
    ReplayEnd end;
    bool wasRacing = false;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string command;
        long count = 0;
        if (words >> command && command == "tick" && words >> count) {
            for (long i = 0; i < count; ++i) {
                g.frames(1);
                const bool racing = g.game().raceRunning();
                if (wasRacing && !racing && end.handOffTick < 0) end.handOffTick = g.runner->host().ticks();
                wasRacing = racing;
            }
            continue;
        }
        EXPECT_EQ(g.runner->command(line, out), "") << line;
        wasRacing = g.game().raceRunning();
    }
    const std::string dump = lastLine(out.str());
    end.result = dumpField(dump, "result");
    end.gameTime = dumpField(dump, "gameTime");
    return end;
}

TEST(RecordedRideReplay, IsTheSameInTwoFreshGames) {
    const std::string script = replayScript(1);
    ASSERT_NE(script, "");
    ReplayEnd first = replayFrameByFrame(script, "first");
    ReplayEnd second = replayFrameByFrame(script, "second");
    EXPECT_EQ(first.result, "win");
    EXPECT_GT(first.handOffTick, 210);
    EXPECT_NE(first.gameTime, "");
    EXPECT_EQ(second.result, first.result);
    EXPECT_EQ(second.handOffTick, first.handOffTick);
    EXPECT_EQ(second.gameTime, first.gameTime);
}

}  // namespace
}  // namespace fw
