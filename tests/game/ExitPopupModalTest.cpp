// The exit popup must be answered before anything else is touched, and nothing the display does
// not show can be clicked: a level page swiped off to the side once started a race beneath the
// popup, which then froze for good.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

Point centreOf(SimGame& g, const std::string& path) {
    Clip::Ptr clip = g.game().root().find(path);
    EXPECT_TRUE(clip) << path;
    Rect r = clip ? clip->boundsIn(nullptr) : Rect{};
    return {r.x + r.width / 2, r.y + r.height / 2};
}

/// The level select with its grid page swiped off to the side, and the exit popup up.
void popupOverASwipedPage(SimGame& g) {
    g.run("tick 210\nclick TitleScreen.playTitle\ntick 2\nclick Instructions.playInstr\ntick 2\nswipe left\ntick 30\n"
          "key down Back\n");
    ASSERT_TRUE(g.game().lifecycle.exitScreenPop);
}

TEST(ExitPopup, NothingBeneathItOrOffTheDisplayTakesAClick) {
    for (ScreenSize screen : {ScreenSize{1900, 480}, ScreenSize{1280, 720}, ScreenSize{1024, 768}}) {
        const std::string label = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        SimGame g(screen);
        popupOverASwipedPage(g);
        for (const char* beneath : {"SelectLevel.containerHolder.zone1.level1", "SelectLevel.playSelectLvl",
                                    "SelectLevel.prevBtn", "SelectLevel.diffbtns.normal"})
            g.stage().dispatchClick(centreOf(g, beneath));
        g.run("key down Up\ntick 100\nkey down Back\n");
        EXPECT_FALSE(g.game().raceRunning()) << label;
        EXPECT_EQ(g.screens(), (std::vector<std::string>{"SelectLevel", "ExitPopup"})) << label;
        EXPECT_EQ(g.shared().difficultyMod, 0) << label;
        // Its own button answers it, and the back key works again afterwards.
        g.run("click ExitPopup.noBtn\n");
        EXPECT_FALSE(g.game().lifecycle.exitScreenPop) << label;
        EXPECT_EQ(g.screens(), std::vector<std::string>{"SelectLevel"}) << label;
        g.run("key down Back\n");
        EXPECT_TRUE(g.showing("ExitPopup")) << label;
    }
}

TEST(ExitPopup, TheRunnerSaysWhyAClickBeneathItCannotLand) {
    SimGame g({1900, 480});
    popupOverASwipedPage(g);
    std::ostringstream out;
    EXPECT_EQ(g.runner->command("click SelectLevel.containerHolder.zone1.level1", out),
              "'SelectLevel.containerHolder.zone1.level1' lies off the display");
    EXPECT_NE(g.runner->command("click SelectLevel.diffbtns.normal", out), "");
    EXPECT_FALSE(g.game().raceRunning());
}

TEST(Stage, OnlyTheVisibleAreaTakesClicks) {
    struct Case {
        ScreenSize screen;
        Point inside, outside;
    } cases[] = {
        {{1024, 768}, {5, 5}, {-5, 260}},       // 4:3 shows the design stage and no more
        {{1280, 720}, {-110, 260}, {-125, 260}},  // 16:9 shows about 117 more on each side
        {{1900, 480}, {-680, 260}, {-700, 260}},  // a very wide window about 689 more
    };
    for (const Case& c : cases) {
        SimGame g(c.screen);
        g.toTitle();
        Clip::Ptr probe = Clip::create("probe");
        probe->setOwnBounds({-2000, -2000, 4700, 4525});
        g.game().root().addChild(probe);
        EXPECT_EQ(g.stage().clickTargetAt(c.inside), probe.get()) << c.screen.width;
        EXPECT_EQ(g.stage().clickTargetAt(c.outside), nullptr) << c.screen.width;
    }
}

TEST(ExitPopup, AScreenChangeLetsGoOfAPopupThatIsNoLongerShown) {
    SimGame g;
    g.toTitle();
    g.run("key down Back\n");
    ASSERT_TRUE(g.game().lifecycle.exitScreenPop);
    // Whatever clears the display under a popup (here the game's own race start) takes it away.
    g.game().playGame(1, false);
    EXPECT_FALSE(g.game().lifecycle.exitScreenPop);
    g.run("key down Up\ntick 60\n");
    EXPECT_GT(g.game().raceState.gameTime, 0) << "the race is not frozen";
    g.run("key down Back\n");
    EXPECT_TRUE(g.showing("ExitPopup"));
}

}  // namespace
}  // namespace fw
