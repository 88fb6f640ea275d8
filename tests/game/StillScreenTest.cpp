#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

/// How much the stage changed and how many frames a window would have drawn over `frames` frames.
struct Activity {
    std::uint64_t changes = 0;
    long framesToDraw = 0;
};

Activity over(SimGame& g, int frames) {
    const std::uint64_t changes = g.stage().changeCount();
    const long drawn = g.runner->host().framesToDraw();
    g.frames(frames);
    return {g.stage().changeCount() - changes, g.runner->host().framesToDraw() - drawn};
}

/// Level 1 from the menu, the way a player gets there, with a second of riding on the throttle.
void intoRace(SimGame& g) {
    g.toTitle();
    g.run("click TitleScreen.playTitle\nclick Instructions.playInstr\nclick SelectLevel.playSelectLvl\n"
          "key down Up\ntick 30\n");
    ASSERT_TRUE(g.game().raceRunning());
}

TEST(StillScreen, AScreenThatShowsNothingNewChangesNothingOverManyTicks) {
    struct Case {
        const char* screen;
        std::function<void(SimGame&)> reach;
        const char* showing;
    } cases[] = {
        {"title", [](SimGame& g) { g.toTitle(); }, "TitleScreen"},
        {"instructions", [](SimGame& g) {
             g.toTitle();
             g.run("click TitleScreen.playTitle\n");
         }, "Instructions"},
        {"level select",
         [](SimGame& g) {
             g.toTitle();
             g.run("click TitleScreen.playTitle\nclick Instructions.playInstr\n");
         },
         "SelectLevel"},
        {"exit popup over the title", [](SimGame& g) {
             g.toTitle();
             g.run("key down Back\n");
         }, "ExitPopup"},
        {"pause over a race", [](SimGame& g) {
             intoRace(g);
             g.run("click Interfata.pauseBtn\n");
         }, "Pauza"},
        // The throttle stays held: the frozen race does not move all the same.
        {"exit popup over a race", [](SimGame& g) {
             intoRace(g);
             g.run("key down Back\n");
         }, "ExitPopup"},
        {"results",
         [](SimGame& g) {
             intoRace(g);
             g.shared().raceFlags.levelPass = true;
             g.frames(30);
         },
         "Win"},
    };
    for (auto& c : cases) {
        SimGame g;
        c.reach(g);
        ASSERT_TRUE(g.showing(c.showing)) << c.screen;
        g.frames(2);  // the screen's arrival and the tick that collapses the last motion
        Activity still = over(g, 300);
        EXPECT_EQ(still.changes, 0u) << c.screen;
        EXPECT_EQ(still.framesToDraw, 0) << c.screen;
        EXPECT_FALSE(g.stage().inMotion()) << c.screen;
    }
}

TEST(StillScreen, WhatMovesIsDrawnWhenItMoves) {
    SimGame g;
    // The splash's loading bar (and what else moves there) is drawn at each frame it steps on.
    g.frames(1);
    Clip::Ptr bar = g.game().root().find("preloaderScreen.preloaderBar");
    ASSERT_TRUE(bar);
    int steps = 0;
    long drawn = g.runner->host().framesToDraw();
    for (int i = 0; i < 90; ++i) {
        const int frame = bar->currentFrame();
        g.frames(1);
        steps += bar->currentFrame() != frame;
    }
    EXPECT_GT(steps, 30);
    EXPECT_GE(g.runner->host().framesToDraw() - drawn, steps);
    intoRace(g);
    Activity riding = over(g, 60);
    EXPECT_EQ(riding.framesToDraw, 60);
    EXPECT_TRUE(g.stage().inMotion());
}

TEST(StillScreen, APauseOverARaceDrawsItsArrivalThenHoldsTheRaceWhereItStood) {
    SimGame g;
    intoRace(g);
    g.run("click Interfata.pauseBtn\n");
    // The pause screen joins at once; the next tick moves nothing and collapses the blend, so the
    // frames between ticks show the race where it stopped.
    Activity arrival = over(g, 2);
    EXPECT_GE(arrival.framesToDraw, 1);
    EXPECT_FALSE(g.stage().inMotion());
    std::function<void(const Clip&)> held = [&](const Clip& c) {
        EXPECT_EQ(c.previousPose(), c.pose()) << c.path();
        for (auto& ch : c.children()) held(*ch);
    };
    held(g.stage().root());
    EXPECT_EQ(over(g, 100).framesToDraw, 0);
    // The resumed race moves again from the first tick.
    g.run("click Pauza.restarted\n");
    Activity resumed = over(g, 30);
    EXPECT_EQ(resumed.framesToDraw, 30);
}

TEST(StillScreen, ARedrawRequestIsAFrameToDrawEvenWhenNothingChanged) {
    SimGame g;
    g.toTitle();
    g.frames(2);
    g.runner->host().requestRedraw();
    EXPECT_EQ(over(g, 30).framesToDraw, 1);
}

}  // namespace
}  // namespace fw
