// Switching between the window and full screen, as the runner models a window manager's answer
// (the window loses the focus while it is rearranged and gets it back): the game is not
// deactivated by it, and the choice is kept in the settings record.

#include <gtest/gtest.h>

#include <algorithm>

#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

long playsOf(SimGame& g) {
    const auto& log = g.runner->sound().log();
    return std::count_if(log.begin(), log.end(), [](const SoundLogEntry& e) { return e.op == "play" || e.op == "stopAll"; });
}

TEST(FullScreenSwitch, ARaceRunsOnThroughTwoSwitchesItsTimeAndItsSoundsUntouched) {
    SimGame g;
    g.toTitle();
    g.game().playGame(2, false);
    g.run("key down Up\ntick 30\n");
    const double time = g.game().raceState.gameTime;
    const long sounds = playsOf(g);
    g.run("fullscreen\ntick 3\nfullscreen\ntick 30\n");
    EXPECT_TRUE(g.game().lifecycle.stageFocus);
    EXPECT_FALSE(g.game().lifecycle.pauseGame);
    EXPECT_EQ(g.runner->host().frameRate(), 30);
    EXPECT_NEAR(g.game().raceState.gameTime - time, 33 * 1000.0 / 30, 2);
    EXPECT_EQ(playsOf(g), sounds) << "a sound was stopped or started again";
    EXPECT_FALSE(g.game().settingsRecord().fullScreen());  // two switches: back in the window
}

TEST(FullScreenSwitch, TheChoiceIsKeptForTheNextStart) {
    auto data = testing::freshDataDir();
    {
        SimGame g({1280, 720}, data);
        g.toTitle();
        g.run("fullscreen\n");
        EXPECT_TRUE(g.game().settingsRecord().fullScreen());
    }
    SimGame again({1280, 720}, data);
    EXPECT_TRUE(again.game().settingsRecord().fullScreen());
    EXPECT_NE(again.run("dump\n").find("\"fullScreen\":true"), std::string::npos);
}

TEST(FullScreenSwitch, LeavingTheGameWhileASwitchSettlesStillDeactivatesIt) {
    SimGame g;
    g.toTitle();
    g.game().playGame(2, false);
    g.frames(10);
    // The player leaves right after switching: once the switch has settled, the game hears it.
    g.run("fullscreen\nfocus lost\ntick 1\n");
    EXPECT_TRUE(g.game().lifecycle.stageFocus);
    g.run("wait 1000\n");
    EXPECT_FALSE(g.game().lifecycle.stageFocus);
    EXPECT_TRUE(g.game().lifecycle.pauseGame);
    g.run("focus gained\n");
    EXPECT_TRUE(g.game().lifecycle.stageFocus);
    EXPECT_FALSE(g.game().lifecycle.pauseGame);
}

}  // namespace
}  // namespace fw
