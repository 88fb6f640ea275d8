// The next medal to ride for, through the whole game: on the win screen above the level's best,
// beside the ride's own medal, and on the level select for the tile a controller's focus frame is
// drawn around, else for the current level.

#include <gtest/gtest.h>

#include <string>

#include "code/Main.h"
#include "code/Medals.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

/// Races `level` standing at the start and hands off to the results after `ms` of ride time
/// (to the tick below): the finish is taken 30 ticks before.
void winIn(SimGame& g, int level, double ms) {
    g.game().playGame(level, false);
    const int ticks = static_cast<int>(ms * 30 / 1000);
    g.frames(ticks - 30);
    g.shared().raceFlags.levelPass = true;
    g.frames(29);
    g.game().raceState.gameTime = ms;
    g.frames(1);
    ASSERT_FALSE(g.game().raceRunning());
}

std::string text(SimGame& g, const std::string& path) {
    auto clip = g.game().root().find(path);
    return clip ? clip->text() : "<no " + path + ">";
}

/// The frame a clip shows, or 0 when it is hidden.
int shownFrame(SimGame& g, const std::string& path) {
    auto clip = g.game().root().find(path);
    return clip && clip->visible() ? clip->currentFrame() : 0;
}

Rect onStage(SimGame& g, const std::string& path) {
    auto clip = g.game().root().find(path);
    if (!clip) ADD_FAILURE() << "no " << path;
    return clip ? clip->boundsIn(nullptr) : Rect{};
}

TEST(NextMedal, TheWinScreenShowsTheNextTargetAboveTheBestUntilGoldIsHeld) {
    SimGame g;
    g.toTitle();
    const MedalTimes t = *medalTimes(1);  // 12.0, 14.0 and 18.0 seconds
    // Where the win screen's art puts the target's line, for the lines that move up into it.
    Clip::Ptr art = g.runner->session().catalog.make("Win")->child("next");
    ASSERT_TRUE(art);
    const double targetTop = art->boundsIn(nullptr).y;
    struct Case {
        const char* what;
        double ms;
        int medal;  ///< the ride's medal's frame, 0 for none
        int next;   ///< the next medal's frame, 0 for none
        const char* target;
        bool newBest;
    } cases[] = {
        {"a first win over bronze", t.bronze + 2000, 0, medalFrame(Medal::Bronze), "00:18.0", true},
        {"bronze", t.bronze - 2000, medalFrame(Medal::Bronze), medalFrame(Medal::Silver), "00:14.0", true},
        {"silver", t.silver - 1000, medalFrame(Medal::Silver), medalFrame(Medal::Gold), "00:12.0", true},
        {"a slower ride keeps the best's target", t.bronze + 2000, 0, medalFrame(Medal::Gold), "00:12.0", false},
        {"gold", t.gold - 1000, medalFrame(Medal::Gold), 0, "", true},
        {"gold held, a slow ride", t.bronze + 2000, 0, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        winIn(g, 1, c.ms);
        ASSERT_TRUE(g.showing("Win"));
        EXPECT_EQ(shownFrame(g, "Win.medal"), c.medal);
        EXPECT_EQ(shownFrame(g, "Win.next"), c.next);
        EXPECT_EQ(text(g, "Win.newBest"), c.newBest ? "New best!" : "");
        EXPECT_EQ(text(g, "Win.best"), "Best: " + bestTimeText(*g.game().bestRides().times().best(1)));
        const Rect time = onStage(g, "Win.time"), medal = onStage(g, "Win.medal"), best = onStage(g, "Win.best");
        // The medal is a badge on the time's own line: where none was earned, no line is empty.
        EXPECT_LT(medal.y, time.y + time.height);
        EXPECT_GT(medal.y + medal.height, time.y);
        EXPECT_LE(medal.x + medal.width, time.x + time.width / 2 - 60) << "left of the time's words";
        if (c.next) {
            EXPECT_EQ(text(g, "Win.next.target"), c.target);
            const Rect next = onStage(g, "Win.next");
            EXPECT_LE(next.y + next.height, best.y) << "above the best";
            EXPECT_LT(best.y - (next.y + next.height), 12) << "and right above it";
        } else {
            EXPECT_NEAR(best.y, targetTop, 0.5) << "the best moves up into the target's line";
        }
        g.run("click Win.nextLevel\n");
        g.shared().currentLevel = 1;
    }
}

TEST(NextMedal, TheLevelSelectShowsTheFocusedTileElseTheCurrentLevel) {
    SimGame g;
    g.toTitle();
    const MedalTimes one = *medalTimes(1), two = *medalTimes(2);
    winIn(g, 1, one.gold - 1000);
    g.run("click Win.nextLevel\n");
    winIn(g, 2, two.bronze - 1000);
    g.run("click Win.nextLevel\n");
    ASSERT_TRUE(g.showing("SelectLevel"));
    ASSERT_EQ(g.shared().currentLevel, 3);

    struct Step {
        const char* script;
        const char* focus;  ///< the dump's padFocus afterwards
        int level;          ///< whose lines show
        int next;           ///< the next medal's frame, 0 for none
        std::string best;
    } steps[] = {
        {"", "", 3, medalFrame(Medal::Bronze), "Level 3: not won yet"},
        {"pad added\n", "SelectLevel.playSelectLvl", 3, medalFrame(Medal::Bronze), "Level 3: not won yet"},
        {"pad down DPadLeft\npad up DPadLeft\npad down DPadUp\npad up DPadUp\n", "SelectLevel.containerHolder.zone1.level2",
         2, medalFrame(Medal::Silver), "Level 2 best: " + bestTimeText(*g.game().bestRides().times().best(2))},
        {"pad down DPadLeft\npad up DPadLeft\n", "SelectLevel.containerHolder.zone1.level1", 1, 0,
         "Level 1 best: " + bestTimeText(*g.game().bestRides().times().best(1))},
        {"pad removed\n", "", 3, medalFrame(Medal::Bronze), "Level 3: not won yet"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string("after '") + s.script + "'");
        const std::string dump = g.run(std::string(s.script) + "tick 1\ndump\n");
        EXPECT_NE(dump.find(std::string("\"padFocus\":\"") + s.focus + "\""), std::string::npos);
        EXPECT_EQ(shownFrame(g, "SelectLevel.next"), s.next) << "level " << s.level;
        EXPECT_EQ(text(g, "SelectLevel.best"), s.best);
    }
    EXPECT_EQ(text(g, "SelectLevel.next.target"), "00:18.5") << "level 3's bronze";
}

}  // namespace
}  // namespace fw
