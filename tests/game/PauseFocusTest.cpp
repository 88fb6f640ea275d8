/*
 * Runs a simulated race through the things that freeze it and checks what stops, what is redrawn
 * and what resumes. The tests drive the game with script text given to run(), which clicks clips,
 * presses keys or lets time pass, and then read the lifecycle flags, the race state, the screens
 * on show and the headless host. The first test sets the freezes side by side in a table, each in
 * a game of its own; later ones stack one freeze on another, where lifting one must not lift the
 * other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

// 300 frames at 30 a second are the 10 s that the panel case below expects back as 10000 ms, so
// the two numbers change together.
constexpr double TEN_SECONDS_OF_FRAMES = 300;

// Each test starts with a race already 30 frames old, so a race time that stands still means a
// freeze and not a race yet to begin.
struct PauseFocus : ::testing::Test {
    SimGame g;
    void SetUp() override {
        g.toTitle();
        g.game().playGame(2, false);
        g.frames(30);
    }
    Main& m() { return g.game(); }
    HeadlessHost& host() { return g.runner->host(); }
};

TEST_F(PauseFocus, EachFreezeHoldsTheRaceAndOnlyThePromotionPanelCountsItsTime) {
    struct Case {
        const char* cause;
        std::function<void(SimGame&)> begin, end;
        double frameRateWhileFrozen;
        // Whether begin itself makes the host redraw, once. It is measured before another frame
        // runs.
        bool redraw;
        // Whether the frozen time is added to gameTime on the first frame after end.
        bool timeCounted;
    } cases[] = {
        {"pause screen", [](SimGame& game) { game.run("click Interfata.pauseBtn\n"); },
         [](SimGame& game) { game.run("click Pauza.restarted\n"); }, 30, true, false},
        {"background", [](SimGame& game) { game.run("focus lost\n"); },
         [](SimGame& game) { game.run("focus gained\n"); }, 0, true, false},
        {"exit popup", [](SimGame& game) { game.run("key down Back\n"); },
         [](SimGame& game) { game.run("click ExitPopup.noBtn\n"); }, 30, true, false},
        {"promotion panel", [](SimGame& game) { game.panel().Open(); },
         [](SimGame& game) { game.panel().Close(); }, 30, false, true},
    };
    for (auto& c : cases) {
        SimGame each;
        each.toTitle();
        each.game().playGame(2, false);
        each.frames(30);
        const double before = each.game().raceState.gameTime;
        const double countdown = each.game().raceState.timeBeforEndScreen;
        const int redraws = each.runner->host().redraws();
        each.shared().raceFlags.gameOver = true;  // a countdown that must not move while frozen
        c.begin(each);
        EXPECT_EQ(each.runner->host().redraws() - redraws, c.redraw ? 1 : 0) << c.cause;
        each.frames(TEN_SECONDS_OF_FRAMES);
        EXPECT_EQ(each.runner->host().frameRate(), c.frameRateWhileFrozen) << c.cause;
        EXPECT_EQ(each.game().raceState.gameTime, before) << c.cause;
        EXPECT_EQ(each.game().raceState.timeBeforEndScreen, countdown) << c.cause;
        c.end(each);
        EXPECT_EQ(each.runner->host().frameRate(), 30) << c.cause;
        each.frames(1);
        const double grown = each.game().raceState.gameTime - before;
        // One frame is 1000 / 30, about 33.3 ms. The panel case grows by about 10033.3 ms, the
        // other three by 33.3 ms alone.
        EXPECT_NEAR(grown, c.timeCounted ? 10000 + 1000.0 / 30 : 1000.0 / 30, 2) << c.cause;
        // The countdown makes up for no lost frames, even where gameTime does: one frame after the
        // release takes exactly one off it.
        EXPECT_EQ(each.game().raceState.timeBeforEndScreen, countdown - 1) << c.cause;
        EXPECT_TRUE(each.showing("Interfata") && !each.showing("Pauza") && !each.showing("ExitPopup")) << c.cause;
    }
}

TEST_F(PauseFocus, LeavingTheAppWhilePausedKeepsThePauseUntilRestarted) {
    g.run("click Interfata.pauseBtn\nfocus lost\n");
    EXPECT_TRUE(m().lifecycle.stageFocus);  // deactivation changes nothing on the pause screen
    EXPECT_EQ(host().frameRate(), 30);
    g.run("focus gained\ntick 10\n");
    EXPECT_TRUE(m().lifecycle.pauseGame);
    EXPECT_TRUE(g.showing("Pauza"));
    EXPECT_FALSE(m().audio.soundisplaying);
    g.run("click Pauza.restarted\n");
    EXPECT_FALSE(m().lifecycle.pauseGame);
    EXPECT_FALSE(g.showing("Pauza"));
    EXPECT_TRUE(m().audio.soundisplaying);
}

TEST_F(PauseFocus, ReturningFromTheBackgroundRacesOnWithoutThePauseScreen) {
    g.run("focus lost\n");
    EXPECT_FALSE(m().lifecycle.stageFocus);
    EXPECT_FALSE(g.showing("Pauza"));
    const long ticks = host().ticks();
    g.run("wait 60000\n");
    EXPECT_EQ(host().ticks(), ticks);  // no tick at frame rate 0
    g.run("focus gained\n");
    EXPECT_TRUE(m().lifecycle.stageFocus);
    EXPECT_FALSE(m().lifecycle.pauseGame);
    // An activation without a deactivation before it changes nothing.
    g.run("focus gained\n");
    EXPECT_FALSE(m().lifecycle.pauseGame);
}

TEST_F(PauseFocus, BackKeyOpensOnePopupOverWhateverIsShowing) {
    // Dispatched straight to the stage, not through a script, to get at the flags on the returned
    // event.
    KeyEvent first = g.stage().dispatchKeyDown(Key::Back);
    EXPECT_TRUE(first.defaultPrevented);
    EXPECT_TRUE(first.propagationStopped);
    EXPECT_FALSE(g.shared().raceFlags.gameStarted);  // the race's key handler never saw it
    g.run("key down Back\n");
    const auto screens = g.screens();
    EXPECT_EQ(screens.back(), "ExitPopup");
    EXPECT_EQ(std::count(screens.begin(), screens.end(), "ExitPopup"), 1);
    // Other keys pass on to the race.
    KeyEvent up = g.stage().dispatchKeyDown(Key::Up);
    EXPECT_FALSE(up.defaultPrevented);
    EXPECT_TRUE(g.shared().controls.isUp);
    g.run("click ExitPopup.noBtn\n");

    // Over the pause screen: "noBtn" goes back to the pause, still frozen.
    g.run("click Interfata.pauseBtn\nkey down Back\n");
    const auto over = g.screens();
    // Stops here if fewer than two screens are listed, since the index size() - 2 would wrap
    // round.
    ASSERT_GE(over.size(), 2u);
    EXPECT_EQ(over[over.size() - 2], "Pauza");
    EXPECT_EQ(over.back(), "ExitPopup");
    g.run("click ExitPopup.noBtn\n");
    EXPECT_TRUE(m().lifecycle.pauseGame);
    const double time = m().raceState.gameTime;
    g.run("tick 10\n");
    EXPECT_EQ(m().raceState.gameTime, time);
    EXPECT_TRUE(g.showing("Pauza"));
}

TEST_F(PauseFocus, ThePopupOutlastsATripToTheBackground) {
    // Two freezes overlap: gaining focus lifts its own and leaves the popup's, so gameTime stays
    // put for the ten ticks below.
    g.run("key down Back\nfocus lost\nwait 5000\nfocus gained\n");
    EXPECT_TRUE(m().lifecycle.exitScreenPop);
    EXPECT_FALSE(m().lifecycle.pauseGame);
    const double time = m().raceState.gameTime;
    g.run("tick 10\n");
    EXPECT_EQ(m().raceState.gameTime, time);
    g.run("click ExitPopup.yesBtn\n");
    EXPECT_TRUE(host().quitRequested());
}

TEST_F(PauseFocus, MenuFromThePauseEndsTheRace) {
    g.run("click Interfata.pauseBtn\nclick Pauza.meniu\ntick 5\n");
    EXPECT_FALSE(m().lifecycle.pauseGame);
    EXPECT_FALSE(m().raceRunning());
    // The whole list is compared, so neither the race's own screen nor the pause screen may
    // remain.
    EXPECT_EQ(g.screens(), std::vector<std::string>{"TitleScreen"});
    EXPECT_TRUE(m().audio.soundisplaying);
    g.run("click TitleScreen.playTitle\n");
    EXPECT_TRUE(g.showing("Instructions"));
}

}  // namespace
}  // namespace fw
