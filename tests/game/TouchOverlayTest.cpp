/*
 * Sends scripted touches to the on-screen controls and checks the control flags they share with
 * the keyboard, the pressed frames of the buttons and their layout on several screen shapes. One
 * group covers the overlay with five separate buttons, the other the overlay that splits the
 * screen into a brake half and a throttle half. Both follow the same rule: a button belongs to the
 * finger id that pressed it, and only that id's lift releases it, wherever it happens.
 */
#include <gtest/gtest.h>

#include "code/Main.h"
#include "controls/ScreenControl.h"
#include "controls/ScreenControl2.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

// Level 2 is used because it gets the overlay with separate buttons, whichever way it is started.
struct TouchOverlay : ::testing::Test {
    SimGame g;
    void SetUp() override {
        g.toTitle();
        g.game().playGame(2, false);
        g.frames(1);
    }
    MainShared& s() { return g.shared(); }
    // Frame 1 is a free button and frame 2 a held one. This shows finger ownership, which can
    // differ from the control flag once keys are involved.
    int frameOf(const char* button) {
        return g.game().root().find(std::string("ScreenControl.") + button)->currentFrame();
    }
    void touch(const char* upDown, int id, const char* button) {
        g.run(std::string("touch ") + upDown + " " + std::to_string(id) + " ScreenControl." + button + "\n");
    }
};

TEST_F(TouchOverlay, EachButtonHoldsItsFlagForOneFinger) {
    // The flag is a pointer to member, so one loop can check a different field of the controls for
    // each button.
    struct Case {
        const char* button;
        bool ControlFlags::*flag;
    } cases[] = {{"Jump", &ControlFlags::spacePress},
                 {"accPedal", &ControlFlags::isUp},
                 {"backPedal", &ControlFlags::isDown},
                 {"upPedal", &ControlFlags::isRight},
                 {"downPedal", &ControlFlags::isLeft}};
    for (auto& c : cases) {
        // Reset for every button, because the first touch would otherwise leave it set and the
        // later buttons would prove nothing about starting the game.
        s().raceFlags.gameStarted = false;
        touch("down", 5, c.button);
        EXPECT_TRUE(s().controls.*c.flag) << c.button;
        EXPECT_EQ(frameOf(c.button), 2) << c.button;
        EXPECT_TRUE(s().raceFlags.gameStarted) << c.button;
        touch("down", 6, c.button);  // a second finger on a held button is ignored
        touch("up", 6, c.button);
        EXPECT_TRUE(s().controls.*c.flag) << c.button;
        EXPECT_EQ(frameOf(c.button), 2) << c.button;
        touch("up", 5, c.button);
        EXPECT_FALSE(s().controls.*c.flag) << c.button;
        EXPECT_EQ(frameOf(c.button), 1) << c.button;
    }
}

TEST_F(TouchOverlay, SeveralFingersHoldSeveralButtons) {
    touch("down", 1, "accPedal");
    touch("down", 2, "upPedal");
    touch("down", 3, "Jump");
    EXPECT_TRUE(s().controls.isUp && s().controls.isRight && s().controls.spacePress);
    // The first lift is away from the buttons and the second right on a held one. Neither releases
    // anything, since a lift is matched by id and not by place.
    g.run("touch up 42 0 0\ntouch up 42 ScreenControl.accPedal\n");  // no button holds id 42
    EXPECT_TRUE(s().controls.isUp && s().controls.isRight && s().controls.spacePress);
    touch("up", 3, "Jump");
    EXPECT_TRUE(s().controls.isUp && s().controls.isRight);
    EXPECT_FALSE(s().controls.spacePress);
    // A finger that slides off its button still holds it until it lifts anywhere.
    g.run("touch up 1 350 100\n");
    EXPECT_FALSE(s().controls.isUp);
    EXPECT_TRUE(s().controls.isRight);
    // A touch on no button presses nothing.
    g.run("touch down 7 350 100\n");
    // isRight is left out on purpose: finger 2 still holds upPedal.
    EXPECT_FALSE(s().controls.isUp || s().controls.isDown || s().controls.isLeft || s().controls.spacePress);
}

TEST_F(TouchOverlay, KeysAndFingersShareTheFlagsAndTheLastEventWins) {
    touch("down", 8, "accPedal");
    // The key release clears the shared flag but not the finger's hold, so the button keeps frame
    // 2 while isUp is false.
    g.run("key up Up\n");
    EXPECT_FALSE(s().controls.isUp);
    EXPECT_EQ(frameOf("accPedal"), 2);
    touch("down", 9, "accPedal");  // still held by finger 8
    EXPECT_FALSE(s().controls.isUp);
    // The reverse case: the key sets isDown, and the finger's lift clears it although the key was
    // never released.
    g.run("key down Down\n");
    touch("down", 3, "backPedal");
    touch("up", 3, "backPedal");
    EXPECT_FALSE(s().controls.isDown);

    // A new race starts with every button free; a finger held across it does nothing.
    g.run("click Interfata.reset\n");
    EXPECT_EQ(frameOf("accPedal"), 1);
    // The key sets the flag first, so that a stale lift of finger 8 would be noticed if it cleared
    // it.
    g.run("key down Up\n");
    touch("up", 8, "accPedal");  // the new overlay never saw finger 8
    EXPECT_TRUE(s().controls.isUp);
    // A fresh press makes finger 8 known to the new overlay, and now its lift does clear the flag,
    // even with the key still down.
    touch("down", 8, "accPedal");
    touch("up", 8, "accPedal");
    EXPECT_FALSE(s().controls.isUp);
}

TEST_F(TouchOverlay, ButtonsKeepTheirDistanceFromTheVisibleEdges) {
    // A positive shift spreads the buttons outwards and a negative one pulls them in. Jump at 70
    // lands at 70 - 116 = -46 on 1280x720 and at 70 + 22 = 92 on 1280x1024, while accPedal at 630
    // lands at 746 and 608.
    struct Case {
        ScreenSize screen;
        int shift;  // how far the left buttons move left and the right ones right
    } cases[] = {{{1024, 768}, 0}, {{1280, 720}, 116}, {{1280, 1024}, -22}};
    const std::pair<const char*, double> left[] = {{"Jump", 70}, {"downPedal", 166}, {"upPedal", 262}};
    const std::pair<const char*, double> right[] = {{"backPedal", 534}, {"accPedal", 630}};
    for (auto& c : cases) {
        SimGame each(c.screen);
        each.toTitle();
        each.game().playGame(2, false);
        Clip& overlay = *each.game().root().child("ScreenControl");
        EXPECT_EQ(overlay.y(), 525);
        for (auto& [name, x] : left) EXPECT_EQ(overlay.child(name)->x(), x - c.shift) << name << " " << c.shift;
        for (auto& [name, x] : right) EXPECT_EQ(overlay.child(name)->x(), x + c.shift) << name << " " << c.shift;
        // Only the overlay of the running race listens.
        each.game().resetLevel();
        each.run("touch down 1 700 435\n");
        EXPECT_FALSE(each.shared().controls.isUp);
    }
}

// The two-half layout of level 1 started from the level select.
struct TouchOverlayHalves : ::testing::Test {
    SimGame g;
    // A plain pointer into the clip tree, valid while this race's overlay stays there; a test that
    // resets the race would have to look it up again.
    Clip* overlay = nullptr;
    void SetUp() override {
        g.toTitle();
        g.game().playGame(1, true);
        g.frames(1);
        overlay = g.game().root().child("ScreenControl2").get();
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // the pointer without checking it.
        ASSERT_NE(overlay, nullptr);
    }
    MainShared& s() { return g.shared(); }
    ScreenControl2& code() { return *overlay->behaviourAs<ScreenControl2>(); }
    bool instructionsUp() { return overlay->child("instructions")->visible(); }
    // At the default height, x alone picks the half: even just left of the divider a touch meets
    // the brake and not the hop button.
    void touch(const char* upDown, int id, double x, double y = 200) {
        g.run(std::string("touch ") + upDown + " " + std::to_string(id) + " " + std::to_string(x) + " " +
              std::to_string(y) + "\n");
    }
};

TEST_F(TouchOverlayHalves, SetUpShiftsTheButtonsAndDividesAtHalfTheVisibleWidth) {
    // The visible width is 933 at 1280x720, which puts the divider at 466.5. The 116 below is the
    // same shift the separate buttons get on this screen.
    EXPECT_EQ(code().poz, 933 / 2.0);
    EXPECT_EQ(overlay->child("Jump")->x(), 64 - 116);
    EXPECT_EQ(overlay->child("back")->x(), 100 - 116);
    EXPECT_EQ(overlay->child("acc")->x(), 600 + 116);
    EXPECT_EQ(overlay->find("instructions.backward")->x(), 175 - 116);
    EXPECT_EQ(overlay->find("instructions.forward")->x(), 525 + 116);
    EXPECT_TRUE(instructionsUp());
    EXPECT_FALSE(overlay->child("Jump")->visible());
}

// What the instructions draw matches the halves a touch meets: the dotted line where they
// divide, each hint wholly on its own side, on wide, 4:3 and narrower screens alike.
TEST(TouchOverlayHalvesArt, TheDividerAndTheHintsShowTheRealHalves) {
    for (ScreenSize screen : {ScreenSize{2340, 1080}, ScreenSize{1024, 768}, ScreenSize{1280, 1024}}) {
        SimGame g(screen);
        g.toTitle();
        g.game().playGame(1, true);
        g.frames(1);
        Clip::Ptr overlay = g.game().root().child("ScreenControl2");
        ASSERT_TRUE(overlay);
        const double poz = overlay->behaviourAs<ScreenControl2>()->poz;
        const Rect line = overlay->find("instructions.divider")->boundsIn(nullptr);
        // The middle of the line is compared, not its left edge, so the line's own thickness does
        // not count as an error.
        EXPECT_NEAR(line.x + line.width / 2, poz, 0.5) << screen.width << "x" << screen.height;
        const Rect brake = overlay->find("instructions.backward")->boundsIn(nullptr);
        const Rect gas = overlay->find("instructions.forward")->boundsIn(nullptr);
        EXPECT_LT(brake.x + brake.width, poz) << screen.width << "x" << screen.height;
        EXPECT_GT(gas.x, poz) << screen.width << "x" << screen.height;
    }
}

TEST_F(TouchOverlayHalves, EachTouchPressesOneThingAtMost) {
    const double poz = code().poz;
    // Both halves exclude the divider itself. With poz at 466.5, a touch at 466.5 presses nothing,
    // 467.5 is the throttle and 465.5 the brake.
    touch("down", 1, poz);  // on the line: nothing
    EXPECT_FALSE(s().controls.isUp || s().controls.isDown || s().raceFlags.gameStarted);
    EXPECT_TRUE(instructionsUp());

    touch("down", 2, poz + 1);
    EXPECT_TRUE(s().controls.isUp);
    EXPECT_EQ(overlay->child("acc")->currentFrame(), 2);
    EXPECT_FALSE(instructionsUp());
    EXPECT_TRUE(overlay->child("Jump")->visible());
    touch("down", 3, poz + 100);  // throttle already held: no fall-back to the brake
    EXPECT_FALSE(s().controls.isDown);
    // Finger 3 never got the throttle, so its lift must not take it from finger 2.
    touch("up", 3, poz + 100);
    EXPECT_TRUE(s().controls.isUp);

    touch("down", 4, poz - 1);
    EXPECT_TRUE(s().controls.isDown);
    EXPECT_EQ(overlay->child("back")->currentFrame(), 2);
    // Both fingers lift at x 0, on the brake side. The throttle is released all the same, because
    // finger 2 is the one that holds it.
    touch("up", 2, 0);
    touch("up", 4, 0);
    EXPECT_FALSE(s().controls.isUp || s().controls.isDown);
    EXPECT_EQ(overlay->child("acc")->currentFrame(), 1);
    EXPECT_EQ(overlay->child("back")->currentFrame(), 1);
}

TEST_F(TouchOverlayHalves, TheHopButtonCountsEvenHiddenAndNeverReachesTheHalves) {
    // The button is still hidden here, since the instructions are up. It lies left of the divider,
    // so a touch that fell through to the halves would show up as isDown.
    g.run("touch down 1 ScreenControl2.Jump\n");
    EXPECT_TRUE(s().controls.spacePress);
    EXPECT_FALSE(s().controls.isDown || s().controls.isUp);
    EXPECT_FALSE(instructionsUp());
    g.run("touch down 2 ScreenControl2.Jump\n");  // held already: still not a half
    EXPECT_FALSE(s().controls.isDown || s().controls.isUp);
    g.run("touch up 1 0 0\n");
    EXPECT_FALSE(s().controls.spacePress);
    EXPECT_EQ(overlay->child("Jump")->currentFrame(), 1);
}

TEST_F(TouchOverlayHalves, AKeyAloneLeavesTheInstructionsUpUntilATouch) {
    // Any key can start the game, even one that sets no control, but it does not hide the
    // instructions by itself.
    g.run("key down Q\n");
    EXPECT_TRUE(s().raceFlags.gameStarted);
    EXPECT_TRUE(instructionsUp());
    // The same touch on the divider leaves the instructions up when the game has not started; here
    // gameStarted is already true, and that is enough to hide them.
    touch("down", 1, code().poz);  // presses nothing, but the game has started
    EXPECT_FALSE(instructionsUp());
}

TEST_F(TouchOverlay, OnlyLevelOneFromTheMenuGetsTheHalves) {
    struct Case {
        double level;
        bool fromMenu;
        const char* overlay;
    } cases[] = {{1, true, "ScreenControl2"}, {1, false, "ScreenControl"}, {2, true, "ScreenControl"}};
    // Each of the last two cases breaks one condition, which shows that level 1 and the start from
    // the menu are both required. Names are compared whole, so "ScreenControl" does not match
    // "ScreenControl2".
    for (auto& c : cases) {
        SimGame each;
        each.toTitle();
        each.game().playGame(c.level, c.fromMenu);
        EXPECT_TRUE(each.showing(c.overlay)) << c.level << " " << c.fromMenu;
        EXPECT_EQ(each.shared().showInstr, std::string(c.overlay) == "ScreenControl2");
    }
}

}  // namespace
}  // namespace fw
