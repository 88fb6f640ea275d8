/*
 * Drives the level select through simulated clicks and swipes and checks its padlocks, the turning
 * of its two pages and which clicks reach a level. The helper sets the progress first, then clicks
 * from the title through the instructions, so a test must be at the title before it shows the
 * grid. Its accessors look the clips up afresh on each call, so they follow a rebuilt grid but
 * work only while the level select is on the display. Page positions are compared with
 * straight-line interpolation over a turn of 15 frames.
 */
#include <gtest/gtest.h>

#include "code/Main.h"
#include "screens/containerHolder.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

constexpr int HALF_SECOND_OF_FRAMES = 15;

/// The level select of one game, and what the tests look at in it.
struct GridView {
    SimGame& g;
    /// Shows the level select with this progress, as "playInstr" would.
    void show(double selectable, double current) {
        // Both values go in before the clicks, since the padlocks are set from them when the
        // screen is shown.
        g.game().progress.selectableLevel = selectable;
        g.shared().currentLevel = current;
        g.run("click TitleScreen.playTitle\nclick Instructions.playInstr\n");
    }
    Clip& screen() { return *g.game().root().child("SelectLevel"); }
    Clip& grid() { return *screen().child("containerHolder"); }
    containerHolder& code() { return *grid().behaviourAs<containerHolder>(); }
    Clip& button(int n) { return *grid().find("zone1.level" + std::to_string(n)); }
    double x(const char* zone) { return grid().child(zone)->x(); }
    bool shown(const char* name) { return screen().child(name)->visible(); }
};

struct LevelGrid : ::testing::Test, GridView {
    SimGame game;
    // The base is built before the game member, so here it may only bind the reference; the game
    // is first used in SetUp.
    LevelGrid() : GridView{game} {}
    void SetUp() override { g.toTitle(); }
};

TEST_F(LevelGrid, PadlocksShowTheProgress) {
    struct Case {
        double selectable, current;
        // With levels up to 4 open and 9 current, the current level is itself locked, so no button
        // gets frame 2.
        int currentButton;  // 0: none shows the current padlock
    } cases[] = {{1, 1, 1}, {7, 3, 3}, {4, 9, 0}, {20, 20, 20}};
    for (auto& c : cases) {
        SimGame each;
        each.toTitle();
        GridView grid{each};
        grid.show(c.selectable, c.current);
        for (int n = 1; n <= 20; ++n) {
            Clip& b = grid.button(n);
            const bool open = n <= c.selectable;
            // Locked wins over current: frame 3 is locked, 2 the current level, 1 any other open
            // one. For {7, 3}, level 3 gives 2, level 7 gives 1 and level 8 gives 3.
            const int frame = !open ? 3 : n == c.currentButton ? 2 : 1;
            EXPECT_EQ(b.child("lacat")->currentFrame(), frame) << "level " << n << " of " << c.selectable;
            EXPECT_EQ(b.buttonMode(), open) << "level " << n << " of " << c.selectable;
            EXPECT_EQ(b.clicked.connectedCount(), open ? 1u : 0u) << "level " << n;
            EXPECT_EQ(b.child("levelNr")->text(), std::to_string(n));
            EXPECT_FALSE(b.child("levelNr")->mouseEnabled());
            EXPECT_FALSE(b.child("lacat")->mouseEnabled());
        }
    }
}

TEST_F(LevelGrid, AnOpenLevelStartsAtOnceWithoutAClickOrASave) {
    show(7, 3);
    g.run("click SelectLevel.containerHolder.zone1.level8\n");  // locked
    EXPECT_TRUE(g.showing("SelectLevel"));
    // Drops the sounds of the clicks that led here, so the check below hears only what the level's
    // own click played.
    g.runner->sound().clearLog();
    g.run("click SelectLevel.containerHolder.zone1.level7\n");
    EXPECT_TRUE(g.game().raceRunning());
    EXPECT_EQ(g.shared().currentLevel, 7);
    EXPECT_FALSE(g.shared().showInstr);
    for (auto& e : g.runner->sound().log()) EXPECT_NE(e.className, "ButtonS");
    EXPECT_FALSE(std::filesystem::exists(g.dataDir / "FrostwheelProgress.xml"));
    // The grid and the screen's own buttons left with the screen.
    EXPECT_EQ(g.stage().swiped.connectedCount(), 0u);
    // The race has taken the screen off the root, where screen() would look for it, so it is
    // reached through the game's own pointer.
    EXPECT_EQ(g.game().screens.selectLevelScreen->child("playSelectLvl")->clicked.connectedCount(), 0u);
    EXPECT_EQ(g.game().screens.selectLevelScreen->child("moreg")->clicked.connectedCount(), 0u);
}

TEST_F(LevelGrid, PagesTurnOnlyWithinTheirRange) {
    show(1, 1);
    // The resting place of a page turned away to the left: x plus the page's width comes to 10
    // short of STAGEOFFSETTO0.
    const double out = g.shared().run.STAGEOFFSETTO0 - grid().child("zone1")->width() - 10;
    EXPECT_FALSE(shown("prevBtn"));
    EXPECT_TRUE(shown("nextBtn"));
    g.run("swipe right\nswipe up\ntick 15\n");
    EXPECT_EQ(code().currentZone, 1);
    EXPECT_EQ(g.runner->session().tweens.running(), 0u);

    g.run("click SelectLevel.nextBtn\n");
    EXPECT_EQ(code().currentZone, 2);
    EXPECT_TRUE(shown("prevBtn"));
    EXPECT_FALSE(shown("nextBtn"));
    g.frames(HALF_SECOND_OF_FRAMES);
    EXPECT_NEAR(x("zone2"), 120, 1e-6);
    EXPECT_NEAR(x("zone1"), out, 1e-6);
    // Page 2 is the last, so a further swipe left must change neither the page nor the arrows.
    g.run("swipe left\n");
    EXPECT_EQ(code().currentZone, 2);
    EXPECT_FALSE(shown("nextBtn"));

    g.run("swipe right\n");
    g.frames(HALF_SECOND_OF_FRAMES);
    EXPECT_EQ(code().currentZone, 1);
    EXPECT_NEAR(x("zone1"), 120, 1e-6);
    EXPECT_NEAR(x("zone2"), g.shared().run.STAGEWIDTHScale + 10, 1e-6);
    // A hidden arrow can still be reached by code; it turns nothing on page 1.
    g.stage().dispatchClickOn(*screen().child("prevBtn"));
    EXPECT_EQ(code().currentZone, 1);
    EXPECT_FALSE(shown("prevBtn"));
}

TEST_F(LevelGrid, APageTurnDuringAnotherStartsFromWhereThePagesAre) {
    show(1, 1);
    const double zone2Start = x("zone2");
    const double out = g.shared().run.STAGEOFFSETTO0 - grid().child("zone1")->width() - 10;
    g.run("click SelectLevel.nextBtn\n");
    g.frames(5);  // a third of the way, at constant speed
    const double zone1Mid = x("zone1"), zone2Mid = x("zone2");
    EXPECT_NEAR(zone1Mid, 120 + (out - 120) / 3, 1e-6);
    EXPECT_NEAR(zone2Mid, zone2Start + (120 - zone2Start) / 3, 1e-6);
    g.run("swipe right\n");
    // The second turn takes its own full 15 frames from the positions just read. If out were -600,
    // page 1 would be at -120 after the first 5 frames and at -40 after these 5.
    g.frames(5);
    EXPECT_NEAR(x("zone1"), zone1Mid + (120 - zone1Mid) / 3, 1e-6);
    const double right = g.shared().run.STAGEWIDTHScale + 10;
    EXPECT_NEAR(x("zone2"), zone2Mid + (right - zone2Mid) / 3, 1e-6);
    g.frames(10);
    EXPECT_NEAR(x("zone1"), 120, 1e-6);
    EXPECT_NEAR(x("zone2"), right, 1e-6);
}

TEST_F(LevelGrid, APageShowsAndTakesClicksOnlyInsideThePanel) {
    show(7, 3);
    g.run("click SelectLevel.nextBtn\n");
    g.frames(5);  // page 1 a third of the way out to the left
    // Level 6 has slid out of the panel's window, though not off the display.
    const Rect panel = grid().stageTransform().mapRect(*grid().clipRect());
    const Rect six = button(6).boundsIn(nullptr), five = button(5).boundsIn(nullptr);
    const Point sixAt{six.x + six.width / 2, six.y + six.height / 2};
    // Level 6 must be outside the panel yet on the display, so that a refused click can only be
    // due to the panel's window.
    ASSERT_LT(sixAt.x, panel.x);
    ASSERT_TRUE(g.stage().visibleArea().contains(sixAt));
    std::istringstream script("click SelectLevel.containerHolder.zone1.level6\n");
    std::ostringstream out;
    EXPECT_EQ(g.runner->run(script, out),
              "line 1: 'SelectLevel.containerHolder.zone1.level6' lies outside the part of "
              "'SelectLevel.containerHolder' that is shown");
    // A click by position names no clip, so it tests what the stage itself finds at that point,
    // not the runner's check of a named target.
    std::ostringstream at;
    at << "click " << sixAt.x << ' ' << sixAt.y << "\n";
    g.run(at.str());
    EXPECT_TRUE(g.showing("SelectLevel"));
    EXPECT_EQ(g.shared().currentLevel, 3);
    // Level 5 is still inside the window, and still starts.
    ASSERT_TRUE(panel.contains({five.x + five.width / 2, five.y + five.height / 2}));
    g.run("click SelectLevel.containerHolder.zone1.level5\n");
    EXPECT_TRUE(g.game().raceRunning());
    EXPECT_EQ(g.shared().currentLevel, 5);
}

TEST_F(LevelGrid, EveryShowingBuildsAFreshGridOnPageOne) {
    show(3, 2);
    g.run("click SelectLevel.nextBtn\ntick 15\n");
    // Raised while the old grid is up: level 5 must show as open at the next showing.
    g.game().progress.selectableLevel = 5;
    // A race of level 3 starts while the grid is on page 2 (page 1, off the display, takes no click).
    g.run("start 3\ntick 1\n");
    g.game().resetLevel();
    g.game().selectLevel();
    EXPECT_EQ(code().currentZone, 1);
    EXPECT_DOUBLE_EQ(x("zone1"), 120);
    // Starting level 3 made it the current one in place of 2, so the padlock of level 3 is now on
    // frame 2.
    EXPECT_EQ(button(3).child("lacat")->currentFrame(), 2);
    EXPECT_EQ(button(5).child("lacat")->currentFrame(), 1);
    // Exactly one listener: one left over from the earlier grid would make the count 2.
    EXPECT_EQ(g.stage().swiped.connectedCount(), 1u);
}

}  // namespace
}  // namespace fw
