/*
 * Checks that a Stage's change count rises when something drawn alters and stands still when
 * nothing does. The fixture puts a small clip tree on a stage, and changesAfter() measures the
 * count around an action such as a setter, a tick or a tween step. Motion needs more care: a clip
 * moved during a tick leaves two poses to blend between, and the count must rise once more when
 * that blend collapses. The last test shows the use of it all, a FrameGate that lets frames be
 * skipped when they would look the same.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/Tween.h"
#include "platform/display/ClipClass.h"
#include "platform/display/Stage.h"

namespace fw {
namespace {

/// A two-clip tree on a stage: a screen holding a button with a text field.
struct ChangeFixture : ::testing::Test {
    Stage stage;
    Clip::Ptr screen = Clip::create("screen");
    Clip::Ptr button = Clip::create("button");
    Clip::Ptr label = Clip::createText("label", "Play", {});
    void SetUp() override {
        button->setPosition(100, 50);
        button->addChild(Clip::createArt("button.svg", {0, 0, 80, 40}));
        button->addChild(label);
        screen->addChild(button);
        stage.root().addChild(screen);
        // A first tick gets the newly built tree settled, so that tests count from a stage at
        // rest.
        stage.tick();
    }
    // Callers compare the result with zero only, so no test depends on how many counts a single
    // action adds.
    std::uint64_t changesAfter(const std::function<void()>& action) {
        const std::uint64_t before = stage.changeCount();
        action();
        return stage.changeCount() - before;
    }
};

TEST_F(ChangeFixture, ASetterChangesTheStageOnlyWhenGivenAValueItDoesNotHold) {
    struct Case {
        const char* setter;
        // The first action gives the button the value it already holds, the second a new one.
        // Constants in the first, such as setScale(1), rely on the reset at the end of each round.
        std::function<void(Clip&)> same, other;
    } cases[] = {
        {"x", [](Clip& c) { c.setX(c.x()); }, [](Clip& c) { c.setX(101); }},
        {"y", [](Clip& c) { c.setY(c.y()); }, [](Clip& c) { c.setY(51); }},
        {"position", [](Clip& c) { c.setPosition(c.x(), c.y()); }, [](Clip& c) { c.setPosition(100, 47); }},
        {"rotation", [](Clip& c) { c.setRotation(c.rotation()); }, [](Clip& c) { c.setRotation(45); }},
        {"scaleX", [](Clip& c) { c.setScaleX(c.scaleX()); }, [](Clip& c) { c.setScaleX(2); }},
        {"scaleY", [](Clip& c) { c.setScaleY(c.scaleY()); }, [](Clip& c) { c.setScaleY(0.5); }},
        {"scale", [](Clip& c) { c.setScale(1); }, [](Clip& c) { c.setScale(1.5); }},
        {"width", [](Clip& c) { c.setWidth(c.width()); }, [](Clip& c) { c.setWidth(160); }},
        {"alpha", [](Clip& c) { c.setAlpha(c.alpha()); }, [](Clip& c) { c.setAlpha(0.25); }},
        {"visible", [](Clip& c) { c.setVisible(true); }, [](Clip& c) { c.setVisible(false); }},
        {"pressed", [](Clip& c) { c.setPressed(false); }, [](Clip& c) { c.setPressed(true); }},
        {"cacheAsBitmap", [](Clip& c) { c.setCacheAsBitmap(false); }, [](Clip& c) { c.setCacheAsBitmap(true); }},
        {"own bounds", [](Clip& c) { c.setOwnBounds({0, 0, 80, 40}); }, [](Clip& c) { c.setOwnBounds({0, 0, 90, 40}); }},
        {"place", [](Clip& c) { c.place(c.x(), c.y(), c.rotation()); }, [](Clip& c) { c.place(104, 50, 0); }},
    };
    for (auto& c : cases) {
        // The reset at the end of the loop does not cover the own bounds, so they are set here;
        // otherwise the case that widens them to 90 would carry over into the next.
        button->setOwnBounds({0, 0, 80, 40});
        EXPECT_EQ(changesAfter([&] { c.same(*button); }), 0u) << c.setter;
        EXPECT_GT(changesAfter([&] { c.other(*button); }), 0u) << c.setter;
        EXPECT_EQ(changesAfter([&] { c.other(*button); }), 0u) << c.setter << " given the new value again";
        // Back to the fixture's look for the next case.
        button->setPosition(100, 50);
        button->setRotation(0);
        button->setScale(1);
        button->setAlpha(1);
        button->setVisible(true);
        button->setPressed(false);
        button->setCacheAsBitmap(false);
    }
}

TEST_F(ChangeFixture, TextsFramesAndChildrenChangeTheStageOnlyWhenTheyReallyChange) {
    EXPECT_EQ(changesAfter([&] { label->setText("Play"); }), 0u);
    EXPECT_GT(changesAfter([&] { label->setText("Play again"); }), 0u);
    EXPECT_TRUE(label->textSetByGame());

    EXPECT_EQ(changesAfter([&] { button->gotoAndStop(1); }), 0u);  // a one-frame clip stays on frame 1

    auto badge = Clip::createArt("badge.svg", {0, 0, 10, 10});
    EXPECT_GT(changesAfter([&] { button->addChild(badge); }), 0u);
    // The badge is already the button's child, so this only reorders the children, and a new order
    // counts as a change.
    EXPECT_GT(changesAfter([&] { button->addChildAt(badge, 0); }), 0u);  // drawn first now
    EXPECT_GT(changesAfter([&] { badge->removeFromParent(); }), 0u);
    // Off the stage nothing is drawn, so nothing there counts until it joins.
    EXPECT_EQ(changesAfter([&] { badge->setX(30); }), 0u);
}

TEST_F(ChangeFixture, APlayingTimelineChangesTheStageAtEachTickUntilItStops) {
    // Three frames with a stop on the last: the first tick takes the wheel to frame 2, the second
    // to frame 3, where it stops, and a third tick finds nothing to change.
    ClipClass spin;
    spin.name = "Spin";
    spin.frames = 3;
    spin.stops = {3};
    auto wheel = Clip::create("wheel");
    wheel->initFromClass(&spin, "Spin", 3);
    screen->addChild(wheel);
    stage.tick();
    EXPECT_EQ(wheel->currentFrame(), 2);
    EXPECT_GT(changesAfter([&] { stage.tick(); }), 0u);
    EXPECT_EQ(wheel->currentFrame(), 3);
    EXPECT_FALSE(wheel->isPlaying());
    EXPECT_EQ(changesAfter([&] { stage.tick(); }), 0u);
    EXPECT_EQ(changesAfter([&] { wheel->gotoAndStop(3); }), 0u);
    EXPECT_GT(changesAfter([&] { wheel->gotoAndStop(1); }), 0u);
}

TEST_F(ChangeFixture, ATickThatMovesNothingLeavesTheStageStillWithItsBlendCollapsed) {
    // Counts the ticks that still move the button. The handler lowers it at each tick, even below
    // zero, so a value of 2 gives two ticks that move 5 to the right and then rest.
    int step = 0;
    // Declared after step, which the handler holds by reference, so that the connection is
    // destroyed first.
    ScopedConnection moving(stage.enterFrame.connect([&] {
        if (step-- > 0) button->place(button->x() + 5, button->y(), 0);
    }));
    EXPECT_EQ(changesAfter([&] { stage.tick(); }), 0u);
    EXPECT_FALSE(stage.inMotion());

    step = 2;
    stage.tick();
    EXPECT_TRUE(stage.inMotion());  // frames between this tick and the next differ
    stage.tick();
    EXPECT_TRUE(stage.inMotion());

    // The first tick without motion collapses the blend onto the pose held: drawn once more...
    EXPECT_GT(changesAfter([&] { stage.tick(); }), 0u);
    EXPECT_FALSE(stage.inMotion());
    // Equal poses are what a collapsed blend means: a frame drawn at any point between two ticks
    // shows the same place.
    EXPECT_EQ(button->previousPose(), button->pose());
    // ... and then never again, however many ticks pass.
    EXPECT_EQ(changesAfter([&] {
                  for (int i = 0; i < 300; ++i) stage.tick();
              }),
              0u);
    EXPECT_FALSE(stage.inMotion());
}

TEST_F(ChangeFixture, ATweenThatMovesAClipChangesTheStageAndAFinishedOneNoLonger) {
    Tweener tweens;
    // The duration is in seconds and advance() takes milliseconds: three steps of 1000 / 30 make
    // 100 ms, so the third one lands on alpha 0.
    tweens.to(button, TweenProperty::Alpha, 0, 0.1, Ease::Linear);
    std::uint64_t last = stage.changeCount();
    for (int i = 0; i < 3; ++i) {
        tweens.advance(1000.0 / 30);
        stage.tick();
        // Compared with the count after the tick before, so that each step has to add a change of
        // its own.
        EXPECT_GT(stage.changeCount(), last) << "tick " << i;
        last = stage.changeCount();
    }
    EXPECT_EQ(button->alpha(), 0);
    EXPECT_EQ(changesAfter([&] {
                  for (int i = 0; i < 30; ++i) {
                      tweens.advance(1000.0 / 30);
                      stage.tick();
                  }
              }),
              0u);  // the tick after its last step already collapsed that step
    // A tween to where the clip already is moves nothing.
    tweens.to(button, TweenProperty::X, button->x(), 0.5, Ease::QuadInOut);
    // This is 100 ms into a tween of half a second, so the tween is still running; easing between
    // two equal ends gives the same x.
    EXPECT_EQ(changesAfter([&] {
                  tweens.advance(100);
                  stage.tick();
              }),
              0u);
}

TEST_F(ChangeFixture, ThePressedButtonChangesTheStageAsItIsPressedAndReleased) {
    // Here the stage is told which clip is pressed. Only a switch counts: naming the same clip
    // again adds nothing, and nullptr releases it.
    EXPECT_GT(changesAfter([&] { stage.setPressedClip(button.get()); }), 0u);
    EXPECT_EQ(changesAfter([&] { stage.setPressedClip(button.get()); }), 0u);
    EXPECT_GT(changesAfter([&] { stage.setPressedClip(nullptr); }), 0u);
}

TEST_F(ChangeFixture, AFrameGateAsksForAFrameOnlyWhenOneCouldLookNew) {
    FrameGate gate;
    EXPECT_TRUE(gate.needsDrawing(stage, 0.5));  // nothing drawn yet
    // The caller reports each frame it has drawn, and later answers are measured against that
    // stage state and blend.
    gate.drew(stage, 0.5);
    EXPECT_FALSE(gate.needsDrawing(stage, 0.5));
    EXPECT_FALSE(gate.needsDrawing(stage, 0.9));  // a still stage looks alike at every blend
    label->setText("Go");
    EXPECT_TRUE(gate.needsDrawing(stage, 0.9));
    gate.drew(stage, 0.9);

    // Now the blend matters. One tick takes x from 100 to 101, so a frame at blend 0.0 and one at
    // 0.5 show the button in different places.
    ScopedConnection moving(stage.enterFrame.connect([&] { button->setX(button->x() + 1); }));
    stage.tick();
    EXPECT_TRUE(gate.needsDrawing(stage, 0.0));
    gate.drew(stage, 0.0);
    EXPECT_FALSE(gate.needsDrawing(stage, 0.0));
    EXPECT_TRUE(gate.needsDrawing(stage, 0.5));  // moving: another point between the ticks
}

}  // namespace
}  // namespace fw
