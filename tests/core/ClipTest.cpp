/*
 * Exercises a clip tree's geometry, visibility, stage membership and lookup by name, each on a
 * small tree built inside the test. Where sizes matter they come from `box`, whose rectangle is
 * known, so an expected width or scale can be worked out from the numbers in the test itself.
 * Stage membership and full paths need a `Stage`, whose root the tree is attached to; the other
 * tests run on clips that stand alone.
 */
#include "platform/display/Clip.h"

#include <gtest/gtest.h>

#include "platform/display/Stage.h"

namespace fw {
namespace {

Clip::Ptr box(double x, double y, double w, double h) { return Clip::createArt("a.svg", {x, y, w, h}); }

TEST(Clip, SettingWidthAndHeightScalesTheClip) {
    auto c = Clip::create();
    c->addChild(box(-20, -10, 40, 20));
    // The child spans 40 by 20, so a width of 80 gives scaleX 80 / 40 = 2 and a height of 10 gives
    // scaleY 10 / 20 = 0.5.
    c->setWidth(80);
    c->setHeight(10);
    EXPECT_DOUBLE_EQ(c->scaleX(), 2);
    EXPECT_DOUBLE_EQ(c->scaleY(), 0.5);
    EXPECT_DOUBLE_EQ(c->width(), 80);
}

TEST(Clip, MapsContainerPointsToStageThroughScaleAndRotation) {
    auto outer = Clip::create();
    outer->setPosition(100, 50);
    outer->setScale(2);
    auto inner = Clip::create();
    inner->setPosition(10, 0);
    inner->setRotation(90);
    outer->addChild(inner);
    // The inner transform applies first: turning (5, 0) by 90 degrees gives (0, 5), and its
    // position makes that (10, 5). The outer clip doubles it to (20, 10) and adds (100, 50),
    // giving (120, 60). The sine and cosine are inexact, hence the tolerance.
    Point p = inner->localToGlobal({5, 0});
    EXPECT_NEAR(p.x, 120, 1e-9);
    EXPECT_NEAR(p.y, 60, 1e-9);
    Point back = inner->globalToLocal(p);
    EXPECT_NEAR(back.x, 5, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST(Clip, HiddenChildrenDoNotCountInBounds) {
    auto c = Clip::create();
    c->addChild(box(0, 0, 10, 10));
    auto far = box(100, 0, 10, 10);
    c->addChild(far);
    // The bounds are the union of both boxes, so the gap between 10 and 100 counts too.
    EXPECT_DOUBLE_EQ(c->width(), 110);
    far->setVisible(false);
    EXPECT_DOUBLE_EQ(c->width(), 10);
}

TEST(Clip, AnUnplacedGraphicShowsFromItsFirstPlacementWithoutSlidingIn) {
    auto graphic = box(-5, -5, 10, 10);
    graphic->setPosition(0, 0);
    // Makes the origin the previous pose. Unless the first placement replaced it, drawing would
    // blend from 0 towards 300.
    graphic->snapshotPose();
    graphic->markUnplaced();
    EXPECT_FALSE(graphic->isShown());
    EXPECT_TRUE(graphic->visible());  // the game's own visibility is untouched
    graphic->place(300, 40, 12);
    EXPECT_TRUE(graphic->isShown());
    EXPECT_DOUBLE_EQ(graphic->previousPose().x, 300);  // drawing starts where it was placed
    EXPECT_DOUBLE_EQ(graphic->previousPose().rotation, 12);
    graphic->place(310, 40, 14);  // later placements move it between ticks as usual
    EXPECT_DOUBLE_EQ(graphic->previousPose().x, 300);
    // A graphic the game hides stays hidden however often it is placed.
    graphic->setVisible(false);
    graphic->markUnplaced();
    // Placing lifts only the hiding that came from being unplaced; `isShown` also needs the clip's
    // own visibility.
    graphic->place(320, 40, 0);
    EXPECT_FALSE(graphic->isShown());
}

TEST(Clip, TellsChildrenWhenTheyJoinAndLeaveTheStage) {
    Stage stage;
    auto screen = Clip::create("screen");
    auto button = Clip::create("button");
    screen->addChild(button);
    int added = 0, removed = 0;
    button->addedToStage.connect([&] { ++added; });
    button->removedFromStage.connect([&] { ++removed; });
    // The button's own parent stays the same here and below; both of its signals come from an
    // ancestor joining or leaving.
    stage.root().addChild(screen);
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(button->onStage());
    stage.root().removeChildAt(0);
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(button->onStage());
}

TEST(Clip, FindsDescendantsByPathAndReportsItsOwnPath) {
    Stage stage;
    auto root = Clip::create("root");
    auto hud = Clip::create("Interfata");
    auto anim = Clip::create("trickanim");
    auto label = Clip::createText("trickname", "", {});
    stage.root().addChild(root);
    root->addChild(hud);
    hud->addChild(anim);
    anim->addChild(label);
    // The search path starts below the clip it is called on, while `path` starts at the child of
    // the stage's root and leaves that root out.
    EXPECT_EQ(hud->find("trickanim.trickname"), label);
    EXPECT_EQ(hud->find("trickanim.nothing"), nullptr);
    EXPECT_EQ(label->path(), "root.Interfata.trickanim.trickname");
}

}  // namespace
}  // namespace fw
