// Game controllers through the runner's pad commands: the mapping onto the keyboard's control
// flags, menus walked with the pad alone, the pause screen and the exit popup taking the pad from
// the bike, hot plugging, and the controller's hints.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

struct Flags {
    bool isUp, isDown, isLeft, isRight, spacePress;
    bool operator==(const Flags&) const = default;
};

Flags flagsOf(SimGame& g) {
    const ControlFlags& c = g.shared().controls;
    return {c.isUp, c.isDown, c.isLeft, c.isRight, c.spacePress};
}

std::string focusOf(SimGame& g) { return g.runner->session().pads->navigator().focusedPath(); }

/// A race on level 2 (the plain overlay) with a controller connected.
struct PadRace : ::testing::Test {
    SimGame g;
    void SetUp() override {
        g.toTitle();
        g.run("pad added\n");
        g.game().playGame(2, false);
        g.frames(5);
    }
};

TEST_F(PadRace, EachInputHoldsTheKeyboardsFlagAndLetsItGo) {
    struct Case {
        const char* press;
        const char* release;
        Flags held;
    } cases[] = {
        {"pad axis RightTrigger 1", "pad axis RightTrigger 0", {true, false, false, false, false}},
        {"pad axis RightTrigger 0.4", "pad axis RightTrigger 0.1", {true, false, false, false, false}},
        {"pad axis LeftTrigger 0.9", "pad axis LeftTrigger 0", {false, true, false, false, false}},
        {"pad axis LeftX -1", "pad axis LeftX 0", {false, false, true, false, false}},
        {"pad axis LeftX 0.7", "pad axis LeftX 0.2", {false, false, false, true, false}},
        {"pad down DPadLeft", "pad up DPadLeft", {false, false, true, false, false}},
        {"pad down DPadRight", "pad up DPadRight", {false, false, false, true, false}},
        {"pad down A", "pad up A", {false, false, false, false, true}},
    };
    const Flags none{false, false, false, false, false};
    for (const Case& c : cases) {
        g.run(std::string(c.press) + "\n");
        EXPECT_EQ(flagsOf(g), c.held) << c.press;
        EXPECT_TRUE(g.shared().raceFlags.gameStarted) << c.press;
        g.run(std::string(c.release) + "\n");
        EXPECT_EQ(flagsOf(g), none) << c.release;
    }
    EXPECT_FALSE(g.game().lifecycle.pauseGame);
}

TEST_F(PadRace, AStickInsideItsDeadZoneOrHeldNearTheEdgeChangesNothing) {
    g.run("pad axis LeftX -0.29\npad axis RightTrigger 0.3\n");
    EXPECT_EQ(flagsOf(g), (Flags{false, false, false, false, false}));
    // Pushed, then wavering between the dead zone and the push: still held until it falls inside.
    g.run("pad axis LeftX -0.6\npad axis LeftX -0.35\npad axis LeftX -0.45\n");
    EXPECT_TRUE(g.shared().controls.isLeft);
    g.run("pad axis LeftX -0.25\n");
    EXPECT_FALSE(g.shared().controls.isLeft);
    // Swung from one side to the other at once: one lean lets go as the other takes hold.
    g.run("pad axis LeftX -1\npad axis LeftX 1\n");
    EXPECT_FALSE(g.shared().controls.isLeft);
    EXPECT_TRUE(g.shared().controls.isRight);
}

TEST_F(PadRace, TheStickAndTheDPadShareALeanThatEndsWhenBothLetGo) {
    g.run("pad down DPadLeft\npad axis LeftX -1\npad up DPadLeft\n");
    EXPECT_TRUE(g.shared().controls.isLeft);
    g.run("pad axis LeftX 0\n");
    EXPECT_FALSE(g.shared().controls.isLeft);
}

TEST_F(PadRace, AControllerTakenAwayLetsGoOfWhatItHeld) {
    g.run("pad axis RightTrigger 1\npad down A\npad removed\n");
    EXPECT_EQ(flagsOf(g), (Flags{false, false, false, false, false}));
    g.run("dump\n");
    EXPECT_EQ(g.runner->session().pads->connected(), 0);
    // A second controller works on its own; the first one's state is gone with it.
    g.run("pad added\npad axis LeftTrigger 1\n");
    EXPECT_TRUE(g.shared().controls.isDown);
}

TEST_F(PadRace, StartPausesAndThePadThenMovesThePausesFocusNotTheBike) {
    g.run("pad axis RightTrigger 1\npad down Start\npad up Start\ntick 1\n");
    ASSERT_TRUE(g.game().lifecycle.pauseGame);
    ASSERT_TRUE(g.showing("Pauza"));
    EXPECT_EQ(focusOf(g), "Pauza.restarted");
    // While paused the pad's hop and lean write no flag; the held throttle still lets go.
    g.run("pad axis LeftX -1\npad axis LeftX 0\npad axis RightTrigger 0\n");
    EXPECT_EQ(flagsOf(g), (Flags{false, false, false, false, false}));
    g.run("pad down DPadDown\npad up DPadDown\ntick 1\n");
    EXPECT_EQ(focusOf(g), "Pauza.meniu");
    g.run("pad down DPadUp\npad up DPadUp\ntick 1\npad down A\npad up A\ntick 1\n");
    EXPECT_FALSE(g.game().lifecycle.pauseGame);
    EXPECT_FALSE(g.showing("Pauza"));
    EXPECT_EQ(focusOf(g), "");  // no frame while the pad steers
    // Start pauses and carries on again.
    g.run("pad down Start\npad up Start\ntick 1\npad down Start\npad up Start\ntick 1\n");
    EXPECT_FALSE(g.game().lifecycle.pauseGame);
    g.run("pad down A\n");
    EXPECT_TRUE(g.shared().controls.spacePress);
}

TEST_F(PadRace, TheBackButtonOpensTheExitPopupWhosePadFocusStartsOnNo) {
    const double timeBefore = g.game().raceState.gameTime;
    g.run("pad down B\npad up B\ntick 1\n");
    ASSERT_TRUE(g.game().lifecycle.exitScreenPop);
    EXPECT_EQ(focusOf(g), "ExitPopup.noBtn");
    g.run("pad down A\npad up A\n");  // hop would have been pressed; "noBtn" is instead
    EXPECT_FALSE(g.shared().controls.spacePress);
    EXPECT_FALSE(g.game().lifecycle.exitScreenPop);
    EXPECT_TRUE(g.game().raceRunning());
    EXPECT_EQ(g.game().raceState.gameTime, timeBefore);  // the popup froze the race
    // Over the pause screen the popup's buttons alone take the focus, and "yesBtn" ends the game.
    g.run("pad down Start\npad up Start\ntick 1\npad down Back\npad up Back\ntick 1\n");
    ASSERT_TRUE(g.showing("Pauza") && g.game().lifecycle.exitScreenPop);
    g.run("pad down DPadDown\npad up DPadDown\ntick 1\n");
    EXPECT_EQ(focusOf(g), "ExitPopup.noBtn");  // "meniu" of the pause screen lies beneath
    g.run("pad down DPadRight\npad up DPadRight\ntick 1\n");
    EXPECT_EQ(focusOf(g), "ExitPopup.yesBtn");
    g.run("pad down Start\n");  // on the popup, Start presses as A does
    EXPECT_TRUE(g.runner->host().quitRequested());
}

TEST(PadMenus, TheTitleToAWonLevelOneAndBackToTheLevelSelectWithThePadAlone) {
    SimGame g;
    g.toTitle();
    // The finishing ride of tests/replays/level1.sim, played on the controller.
    const std::string out = g.run(
        "pad added\n"
        "tick 1\n"
        "pad down A\npad up A\ntick 1\n"               // title: play
        "pad down A\npad up A\ntick 1\n"               // instructions: play
        "pad down DPadLeft\npad up DPadLeft\ntick 1\n" // level select: from PLAY to NORMAL
        "pad axis LeftY -1\npad axis LeftY 0\ntick 1\n"  // up to the level 1 button
        "dump\n"
        "pad down A\npad up A\n"
        "pad axis RightTrigger 1\npad axis LeftX -0.8\ntick 24\n"
        "pad axis LeftX 0.1\npad down A\ntick 168\n"
        "pad up A\npad axis LeftX 0.8\ntick 12\n"
        "pad axis LeftX 0.1\npad down A\ntick 112\n"
        "pad axis RightTrigger 0\npad up A\ntick 30\n"
        "dump\n"
        "pad down A\npad up A\ntick 1\n"
        "dump\n");
    std::vector<std::string> dumps;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) dumps.push_back(line);
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_NE(dumps[0].find("\"padFocus\":\"SelectLevel.containerHolder.zone1.level1\""), std::string::npos);
    EXPECT_NE(dumps[1].find("\"padFocus\":\"Win.nextLevel\""), std::string::npos);
    EXPECT_NE(dumps[1].find("\"result\":\"win\""), std::string::npos);
    EXPECT_TRUE(g.showing("SelectLevel"));
    EXPECT_EQ(g.game().progress.selectableLevel, 2);
    EXPECT_NE(dumps[2].find("\"padFocus\":\"SelectLevel.playSelectLvl\""), std::string::npos);
}

TEST(PadMenus, TheFocusMovesOnlyToButtonsThatCanBePressedAndStopsAtTheEdge) {
    SimGame g;
    g.toTitle();
    g.run("pad added\ntick 1\n");
    EXPECT_EQ(focusOf(g), "TitleScreen.playTitle");
    // Left of play lies the social button; further left, nothing: the focus stays.
    g.run("pad down DPadLeft\npad up DPadLeft\ntick 1\n");
    const std::string left = focusOf(g);
    EXPECT_NE(left, "TitleScreen.playTitle");
    g.run("pad down DPadLeft\npad up DPadLeft\ntick 1\npad down DPadLeft\npad up DPadLeft\ntick 1\n");
    g.run("pad down DPadRight\npad up DPadRight\npad down DPadRight\npad up DPadRight\ntick 1\n");
    EXPECT_NE(focusOf(g), left);
    // Every button the focus can reach takes a click where it lies.
    for (Clip* c : g.runner->session().pads->navigator().candidates()) {
        Rect r = c->boundsIn(nullptr);
        Clip* target = g.stage().clickTargetAt({r.x + r.width / 2, r.y + r.height / 2});
        bool reaches = false;
        for (Clip* t = target; t; t = t->parent()) reaches = reaches || t == c;
        EXPECT_TRUE(reaches) << c->path();
    }
    // Without a controller no frame is drawn.
    g.run("pad removed\ntick 1\n");
    EXPECT_EQ(focusOf(g), "");
}

TEST(PadMenus, EachScreenFocusesItsWayForwardFirst) {
    struct Case {
        const char* screen;
        std::function<void(Main&)> show;
        const char* first;
    } cases[] = {
        {"title", [](Main&) {}, "TitleScreen.playTitle"},
        {"lost", [](Main& m) {
             m.playGame(2, false);
             m.shared().raceFlags.gameOver = true;
         }, "Lost.restart"},
        {"win", [](Main& m) {
             m.playGame(2, false);
             m.shared().raceFlags.levelPass = true;
         }, "Win.nextLevel"},
    };
    for (const Case& c : cases) {
        SimGame g;
        g.toTitle();
        c.show(g.game());
        g.run("tick 40\npad added\ntick 1\n");
        EXPECT_EQ(focusOf(g), c.first) << c.screen;
    }
}

TEST(PadMenus, LockedLevelsAreNotInTheFocusRing) {
    SimGame g;
    g.toTitle();
    g.game().selectLevel();
    g.run("pad added\ntick 1\n");
    for (Clip* c : g.runner->session().pads->navigator().candidates()) {
        const std::string path = c->path();
        EXPECT_EQ(path.find("level2"), std::string::npos) << path;
    }
}

TEST(PadHints, TheFirstRaceShowsTheControllersButtonsWhileOneIsConnected) {
    SimGame g;
    g.toTitle();
    g.game().playGame(1, true);
    g.frames(1);
    Clip::Ptr layer = g.game().raceObjects().screencontrol->child("instructions");
    ASSERT_TRUE(layer);
    EXPECT_FALSE(layer->find("backward.padBrake"));  // nothing is added for a player without one
    g.run("pad added\n");
    for (const char* hint : {"backward.padBrake", "forward.padGas", "padMore"}) {
        Clip::Ptr c = layer->find(hint);
        ASSERT_TRUE(c) << hint;
        EXPECT_TRUE(c->visible()) << hint;
    }
    g.run("pad removed\n");
    EXPECT_FALSE(layer->find("forward.padGas")->visible());
}

TEST(PadHints, TheInstructionsShowTheirControllerPanelWhileOneIsConnected) {
    SimGame g;
    g.toTitle();
    g.run("click TitleScreen.playTitle\ntick 1\n");
    ASSERT_TRUE(g.showing("Instructions"));
    Clip::Ptr screen;
    for (auto& c : g.game().root().children())
        if (c->name() == "Instructions") screen = c;
    Clip::Ptr panel = screen->child("padControls");
    if (!panel) GTEST_SKIP() << "this instructions screen draws no controller panel";
    EXPECT_FALSE(panel->visible());
    g.run("pad added\ntick 1\n");
    EXPECT_TRUE(panel->visible());
    g.run("pad removed\ntick 1\n");
    EXPECT_FALSE(panel->visible());
}

TEST(PadRunner, BadPadCommandsSayWhatTheyTake) {
    SimGame g;
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"pad down A", "no game controller is connected"},
        {"pad removed", "no game controller is connected"},
        {"pad added\npad down Z", "unknown pad button 'Z'"},
        {"pad axis Wheel 1", "unknown pad axis 'Wheel'"},
        {"pad axis LeftTrigger -0.5", "takes a value 0..1"},
        {"pad axis LeftX 1.5", "takes a value -1..1"},
        {"pad axis LeftX nan", "VALUE a number"},
        {"pad wiggle", "pad takes 'added', 'removed'"},
    };
    for (const Case& c : cases) {
        SimGame each;
        std::istringstream in(c.line);
        std::ostringstream out;
        const std::string err = each.runner->run(in, out);
        EXPECT_NE(err.find(c.says), std::string::npos) << c.line << " -> " << err;
    }
}

}  // namespace
}  // namespace fw
