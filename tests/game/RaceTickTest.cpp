/*
 * Drives level 1 through the simulated game and checks the race's rules: how it ends, what a
 * frozen tick still does, how race time is counted, how the bike reacts, and what building and
 * tearing down leave in place. The tests write straight into the shared state, setting flags,
 * turning bodies or calling the bike's methods in place of real contacts and key presses, then
 * step whole frames and read the result back. Each fixture test starts from its own fresh race,
 * while the result table builds a new game per case, because a finished race cannot be reused for
 * the next one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "code/Bike.h"
#include "code/BodyTag.h"
#include "code/Main.h"
#include "code/Obiect.h"
#include "code/custom_contact_listener.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

// A race of level 1 that has just started, with the bike resting on its start.
struct RaceFixture : ::testing::Test {
    SimGame g;
    void SetUp() override {
        g.toTitle();
        g.game().playGame(1, false);
    }
    Main& m() { return g.game(); }
    MainShared& s() { return g.shared(); }
    void tick(int n = 1) { g.frames(n); }
    /// Ticks until the results take over; returns how many ticks that took (or -1).
    int ticksToHandOff(int limit = 100) {
        // The tick that ends the race is counted too, so a race that stops during the first tick
        // gives 1. The limit turns a race that never ends into -1 instead of a hang.
        for (int i = 1; i <= limit; ++i) {
            tick();
            if (!m().raceRunning()) return i;
        }
        return -1;
    }
};

TEST_F(RaceFixture, AFlagSetInOneTickHandsOverThirtyTicksLater) {
    s().raceFlags.levelPass = true;  // as a contact inside this tick's step would
    tick();
    // The tick that sees the flag already takes one off the 30, so 29 more ticks bring the
    // hand-over 30 ticks after the flag.
    EXPECT_EQ(m().raceState.timeBeforEndScreen, 29);
    EXPECT_EQ(ticksToHandOff(), 29);
    EXPECT_EQ(m().outcome.result, "win");
    EXPECT_TRUE(g.showing("Win"));
}

TEST(RaceEnding, TheTicksBetweenTheTwoFlagsDecideTheResult) {
    struct Case {
        const char* first;
        int gap;  // ticks between the first flag and the second
        // Expected result. The order of the flags makes no difference here: a gap of up to 2 ticks
        // wins and a gap of 3 loses.
        const char* result;
    } cases[] = {{"both", 0, "win"}, {"gameOver", 3, "lost"}, {"levelPass", 2, "win"}, {"levelPass", 3, "lost"},
                 {"gameOver", 2, "win"}};
    for (auto& c : cases) {
        SimGame g;
        g.toTitle();
        g.game().playGame(1, false);
        MainShared& s = g.shared();
        std::string first = c.first;
        if (first == "both" || first == "gameOver") s.raceFlags.gameOver = true;
        if (first == "both" || first == "levelPass") s.raceFlags.levelPass = true;
        g.frames(c.gap);
        // Setting both is harmless for the flag that is already up, and it spares a branch on
        // which one came first.
        s.raceFlags.gameOver = s.raceFlags.levelPass = true;
        int ticks = 0;
        while (g.game().raceRunning() && ticks < 100) {
            g.frames(1);
            ++ticks;
        }
        EXPECT_EQ(g.game().outcome.result, c.result) << c.first << " then " << c.gap;
        if (first == "both") {
            // With both flags up from the start the countdown runs two steps a tick, so 30 is used
            // up in 15 ticks.
            EXPECT_EQ(ticks, 15);
        }
    }
}

TEST_F(RaceFixture, AFrozenTickOnlyKeepsTheGraphicsOnTheirBodies) {
    s().raceFlags.gameOver = true;
    tick(5);
    const double countdown = m().raceState.timeBeforEndScreen;
    const double time = m().raceState.gameTime;
    m().lifecycle.pauseGame = true;
    Bike& bike = *s().race.masina;
    // Moved by hand during the freeze, so the graphic can only reach the new place if frozen ticks
    // still copy body positions.
    bike.bodyB->setTransform({10, 2}, 0.5);
    tick(10);
    EXPECT_EQ(m().raceState.timeBeforEndScreen, countdown);
    EXPECT_EQ(m().raceState.gameTime, time);
    Clip& chassis = *BodyTag::of(bike.bodyB)->graphic;
    // Graphics use 30 pixels per physics unit: 10 becomes 300 and 2 becomes 60.
    EXPECT_DOUBLE_EQ(chassis.x(), 300);
    EXPECT_DOUBLE_EQ(chassis.y(), 60);
    EXPECT_NEAR(chassis.rotation(), 0.5 * 180 / M_PI, 1e-9);
    // Wheels are turned a hundredth of a degree more than their bodies.
    Clip& wheel = *BodyTag::of(bike.frontWheel)->graphic;
    EXPECT_NEAR(wheel.rotation(), bike.frontWheel->angle() * 180 / M_PI + 0.01, 1e-9);
    m().lifecycle.pauseGame = false;
    tick();
    // The countdown resumes where it stopped, one step per tick with a single flag up.
    EXPECT_EQ(m().raceState.timeBeforEndScreen, countdown - 1);
}

TEST_F(RaceFixture, RaceTimeLeavesOutFreezesThatReBaseTheClock) {
    tick(30);
    const double before = m().raceState.gameTime;
    g.run("key down Back\n");
    tick(300);  // ten seconds with the exit popup up
    g.run("click ExitPopup.noBtn\n");
    tick(1);
    // A tick is 1000/30 ms, about 33.3. Of the 301 ticks since `before`, only the one after the
    // popup closed counts.
    EXPECT_NEAR(m().raceState.gameTime - before, 1000.0 / 30, 1.0);
    // The promotion panel does not re-base: its time lands in the race time at once.
    g.panel().Open();
    tick(300);
    g.panel().Close();
    tick(1);
    // 302 ticks are the one after the popup, the 300 under the panel and the one after it closed,
    // about 10067 ms.
    EXPECT_NEAR(m().raceState.gameTime - before, 1000.0 / 30 * 302, 2.0);
}

// The range is -180 up to but not including 180, so both half turns give -180. 270 degrees becomes
// -90, and 7 radians, about 401.07 degrees, becomes 41.07.
TEST_F(RaceFixture, RotationWrapsToHalfOpenDegrees) {
    Bike& bike = *s().race.masina;
    struct Case {
        double radians, degrees;
    } cases[] = {{M_PI, -180}, {-M_PI, -180}, {3 * M_PI / 2, -90}, {-3 * M_PI / 2, 90},
                 {2 * M_PI, 0}, {7, 41.07045659157626}, {0.5, 28.64788975654116}};
    for (auto& c : cases) EXPECT_NEAR(bike.Rotation(c.radians), c.degrees, 1e-9) << c.radians;
}

TEST_F(RaceFixture, AFlipThroughUprightOrUpsideDownShowsOnePraiseBanner) {
    Bike& bike = *s().race.masina;
    struct Case {
        double from, to;
        bool banner;
    } cases[] = {{4, -4, true}, {3, -4, false}, {170, -170, true}, {-170, 170, true}, {-150, 170, false}};
    Clip& anim = *s().race.interfata->child("trickanim");
    for (auto& c : cases) {
        anim.gotoAndStop(1);
        // The banner is held back until this counter reaches maxtime, so it is filled up to leave
        // the angles as the only deciding factor.
        bike.time = bike.maxtime;
        bike.previousRot = c.from;
        bike.bodyB->setTransform(bike.bodyB->position(), c.to * M_PI / 180);
        bike.getKeys({.keys = {}, .inAir = true});
        EXPECT_EQ(anim.currentFrame() == 2, c.banner) << c.from << " -> " << c.to;
        // A banner restarts the counter, which reads 1 once the call returns; without a banner it
        // stays at maxtime.
        EXPECT_EQ(bike.time, c.banner ? 1 : bike.maxtime);
        if (c.banner) {
            const std::string phrase = anim.find("trick.trickname")->text();
            EXPECT_NE(std::find(s().run.textArray.begin(), s().run.textArray.end(), phrase), s().run.textArray.end());
        }
    }
}

TEST_F(RaceFixture, NoBannerInTheFirstFortyCallsAndTheHopSoundIsSpaced) {
    Bike& bike = *s().race.masina;
    EXPECT_EQ(bike.time, 0);
    // The same 4 to -4 turn that shows a banner when the counter is full.
    bike.previousRot = 4;
    bike.bodyB->setTransform(bike.bodyB->position(), -4 * M_PI / 180);
    bike.getKeys({.keys = {}, .inAir = true});
    EXPECT_EQ(s().race.interfata->child("trickanim")->currentFrame(), 1);
    // Space held while in the air: nothing, but the hop-sound counter still counts.
    double before = bike.jumpSndTime;
    bike.getKeys({.keys = {.spacePress = true}, .inAir = true});
    EXPECT_EQ(bike.jumpSndTime, before + 1);
}

TEST_F(RaceFixture, ThrottleWinsOverBrakeAndNeitherFreesTheMotors) {
    Bike& bike = *s().race.masina;
    bike.getKeys({.keys = {.isUp = true, .isDown = true}});
    EXPECT_DOUBLE_EQ(bike.frontWheel->angularVelocity(), bike.speed);
    EXPECT_DOUBLE_EQ(bike.backWheel->angularVelocity(), bike.speed);
    EXPECT_DOUBLE_EQ(bike.speed, 17);
    bike.getKeys({});
    // A motor with no torque applies no force, so the wheels can roll freely.
    EXPECT_EQ(bike.motor1->maxMotorTorque(), 0);
    EXPECT_EQ(bike.motor2->motorSpeed(), 0);
}

TEST_F(RaceFixture, DetachingIsOneWay) {
    Bike& bike = *s().race.masina;
    const int joints = m().world()->jointCount();
    bike.detachBiker();
    bike.detachBiker();
    // The rider hangs on two joints, and the second call must not remove anything more.
    EXPECT_EQ(m().world()->jointCount(), joints - 2);
    EXPECT_EQ(BodyTag::of(bike.bodyB3)->graphic->currentFrame(), 2);
    bike.detachbackFront();
    bike.detachbackWheel();
    bike.detachbackWheel();
    EXPECT_EQ(m().world()->jointCount(), joints - 4);
    EXPECT_TRUE(bike.isDead && bike.isDead1 && bike.isDead2);
    EXPECT_EQ(BodyTag::of(bike.backWheel)->graphic->currentFrame(), 2);
    EXPECT_EQ(BodyTag::of(bike.frontWheel)->graphic->currentFrame(), 2);
}

TEST_F(RaceFixture, TheBikeIsBuiltFromItsTemplate) {
    Bike& bike = *s().race.masina;
    // Ten bodies, twelve joints; the chassis, wheels, rider, fork and swing arm follow the physics.
    int dynamicBodies = 0, dynamicProps = 0;
    for (auto* b = m().world()->firstBody(); b; b = b->next()) dynamicBodies += b->kind() == physics::BodyKind::Dynamic;
    for (auto& p : m().raceObjects().props) dynamicProps += p->bodyB->kind() == physics::BodyKind::Dynamic;
    // Dynamic props of the level are in the same world, so they are subtracted to leave the bike's
    // own bodies.
    EXPECT_EQ(dynamicBodies - dynamicProps, 10);
    EXPECT_EQ(m().world()->jointCount(), 12);
    EXPECT_EQ(s().race.dinamicObjects.size(), m().raceObjects().props.size() + 6);
    // The rear wheel takes the front wheel's radius.
    EXPECT_EQ(BodyTag::of(bike.frontWheel)->nume, "Roata");
    EXPECT_EQ(BodyTag::of(bike.fork)->nume, "Alte");
    EXPECT_EQ(BodyTag::of(bike.rearLink)->name, "null");
    EXPECT_FALSE(BodyTag::of(bike.rearLink)->graphic->onStage());
    EXPECT_EQ(bike.bodyB2->userData(), nullptr);
}

TEST_F(RaceFixture, TeardownLeavesNoBodyGraphicOrHandlerBehind) {
    // Counted before the teardown, since handlers from outside the race stay connected and only
    // the difference matters.
    const std::size_t keyHandlers = g.stage().keyDown.connectedCount();
    const std::size_t ticks = g.stage().enterFrame.connectedCount();
    m().resetLevel();
    EXPECT_EQ(m().world()->bodyCount(), 0);
    EXPECT_EQ(m().root().numChildren(), 0u);
    EXPECT_EQ(g.stage().keyDown.connectedCount(), keyHandlers - 1);
    EXPECT_EQ(g.stage().enterFrame.connectedCount(), ticks - 1);
    EXPECT_EQ(g.stage().touchBegin.connectedCount(), 0u);
    EXPECT_FALSE(m().raceRunning());
    EXPECT_EQ(s().race.masina, nullptr);
    // A key or tick after the teardown reaches nothing of the race.
    g.run("key down Up\ntick 5\n");
    EXPECT_FALSE(m().audio.idleSndIsPlaying);
}

TEST_F(RaceFixture, RestartDuringTheCountdownAbandonsTheDecidedRace) {
    tick(20);
    // Without ground contact here, the airborne check after the restart would prove nothing.
    ASSERT_FALSE(m().contactListener()->isInAir());  // resting on the ground
    s().raceFlags.gameOver = true;
    tick(10);
    m().removeAllChilds(m().root());  // whatever the HUD showed, the restart rebuilds it
    m().resetLevel();
    m().initiateGame(1, false);
    EXPECT_EQ(m().raceState.timeBeforEndScreen, 30);
    EXPECT_TRUE(m().raceState.canShowResults);
    EXPECT_FALSE(s().raceFlags.gameOver);
    EXPECT_FALSE(s().showInstr);
    // The teardown ended every contact, so the new race starts airborne.
    EXPECT_TRUE(m().contactListener()->isInAir());
    // Longer than a full countdown of 30, so a leftover flag or countdown would have ended the new
    // race by now.
    tick(40);
    EXPECT_TRUE(m().raceRunning());
}

}  // namespace
}  // namespace fw
