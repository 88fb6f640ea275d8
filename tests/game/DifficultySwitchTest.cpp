/*
 * Clicks through the difficulty choice on the level select and checks the stored value, the slide
 * of the marker and what the switch must leave alone: sounds, the progress file and the ride
 * itself. The fixture walks from the title to the level select and clears the sound log, so a test
 * sees just its own sounds. The last test plays races in games of its own instead of using that
 * screen.
 */
#include <gtest/gtest.h>

#include "code/Bike.h"
#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

constexpr double EASY_X = 12.65, NORMAL_X = 157.65;

struct DifficultySwitch : ::testing::Test {
    SimGame g;
    void SetUp() override {
        g.toTitle();
        g.run("click TitleScreen.playTitle\nclick Instructions.playInstr\n");
        g.runner->sound().clearLog();
    }
    double marker() { return g.game().root().find("SelectLevel.diffbtns.selected")->x(); }
    std::size_t tweens() { return g.runner->session().tweens.running(); }
};

TEST_F(DifficultySwitch, TheMarkerSlidesUnderANewChoiceOnly) {
    EXPECT_DOUBLE_EQ(marker(), EASY_X);
    g.run("click SelectLevel.diffbtns.easy\n");
    EXPECT_EQ(g.shared().difficultyMod, 0);
    // Easy is already chosen here, so the click must not start a slide.
    EXPECT_EQ(tweens(), 0u);

    g.run("click SelectLevel.diffbtns.normal\n");
    EXPECT_EQ(g.shared().difficultyMod, 1);
    g.frames(3);
    EXPECT_NEAR(marker(), (EASY_X + NORMAL_X) / 2, 1e-6);  // constant speed
    g.frames(3);
    EXPECT_NEAR(marker(), NORMAL_X, 1e-9);
    g.frames(1);  // the virtual clock's rounding may leave the slide a hair short of its end
    EXPECT_DOUBLE_EQ(marker(), NORMAL_X);
    g.run("click SelectLevel.diffbtns.normal\n");
    EXPECT_EQ(tweens(), 0u);
    for (auto& e : g.runner->sound().log()) EXPECT_NE(e.op, "play");  // the switch makes no click
    EXPECT_FALSE(std::filesystem::exists(g.dataDir / "FrostwheelProgress.xml"));

    // A new showing of the screen puts the marker where the choice is.
    g.game().removeAllChilds(g.game().root());
    g.game().selectLevel();
    EXPECT_DOUBLE_EQ(marker(), NORMAL_X);
}

TEST_F(DifficultySwitch, ATurnBackMidSlideStartsFromWhereTheMarkerIs) {
    g.run("click SelectLevel.diffbtns.normal\ntick 3\nclick SelectLevel.diffbtns.easy\n");
    EXPECT_EQ(g.shared().difficultyMod, 0);
    const double mid = (EASY_X + NORMAL_X) / 2;
    g.frames(3);
    // The slide back takes six frames again, whatever its length: from 85.15 towards 12.65, three
    // frames reach 48.9.
    EXPECT_NEAR(marker(), mid + (EASY_X - mid) / 2, 1e-6);
    g.frames(3);
    EXPECT_NEAR(marker(), EASY_X, 1e-9);
}

TEST_F(DifficultySwitch, RacesAreTheSameOnEitherSetting) {
    auto rideFor = [](double difficulty) {
        SimGame g;
        g.toTitle();
        g.shared().difficultyMod = difficulty;
        g.game().playGame(3, false);
        g.run("key down Up\ntick 90\n");
        physics::Vec2 p = g.shared().race.masina->bodyB->position();
        return std::pair{p.x, p.y};
    };
    // The pairs are compared exactly, without a tolerance, so the smallest effect of the setting
    // on the physics fails here.
    EXPECT_EQ(rideFor(0), rideFor(1));
}

}  // namespace
}  // namespace fw
