#include "code/Viewport.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

// A container at scale 2 holding a level clip whose "bg" bounds the art, and the actor.
struct Camera {
    Clip::Ptr container = Clip::create();
    Clip::Ptr graphics = Clip::create("graphics");
    Clip::Ptr bg = Clip::create("bg");
    Clip::Ptr actor = Clip::create("actor");
    std::unique_ptr<Viewport> viewport;
    std::vector<ViewportScroll> scrolls;

    Camera(Rect art, double containerX, double containerY, int offset = 0, double visibleWidth = 700,
           double visibleHeight = 525) {
        bg->setOwnBounds({0, 0, art.width, art.height});
        bg->setPosition(art.x, art.y);
        graphics->addChild(bg);
        container->addChild(graphics);
        container->addChild(actor);
        container->setScale(2);
        container->setPosition(containerX, containerY);
        viewport = std::make_unique<Viewport>(Rect{280, 262.5, 1, 1}, 30, container, actor, visibleWidth,
                                              visibleHeight, offset);
        viewport->onScroll.connect([this](const ViewportScroll& e) { scrolls.push_back(e); });
    }
    /// Places the actor at a stage point and updates.
    void at(double stageX, double stageY) {
        actor->setPosition((stageX - container->x()) / 2, (stageY - container->y()) / 2);
        viewport->updateViewport();
    }
};

TEST(Viewport, ScrollsTheLevelBackToTheDeadZoneInEachDirection) {
    struct Case {
        double actorX, actorY;
        int x, y;
    } cases[] = {
        {280.5, 100, 0, 162},   // up: 262.5 - 100 = 162.5, truncated
        {280.5, 300, 0, -36},   // down: 263.5 - 300 = -36.5, truncated
        {500, 263, -219, 0},    // right
        {100, 263, 180, 0},     // left
    };
    for (auto& c : cases) {
        // Art reaching far past every edge of the view.
        Camera cam({-1000, -1000, 5000, 5000}, 0, 0);
        cam.at(c.actorX, c.actorY);
        ASSERT_EQ(cam.scrolls.size(), 1u) << c.actorX << "," << c.actorY;
        EXPECT_EQ(cam.scrolls[0].x, c.x);
        EXPECT_EQ(cam.scrolls[0].y, c.y);
        EXPECT_EQ(cam.scrolls[0].type, "on_scroll");
    }
}

TEST(Viewport, StopsWhereTheArtEnds) {
    // Art whose left edge is exactly 10 units left of the visible edge: no leftward scroll.
    Camera left({-5, 0, 3000, 300}, 0, 0);
    left.at(100, 263);
    EXPECT_TRUE(left.scrolls.empty());
    // On a 16:9 screen the up test needs the art's top above stage y -126.
    Camera wide({0, -62, 3000, 1000}, -116, 0, -116, 933, 1080);
    wide.at(280, 100);
    EXPECT_TRUE(wide.scrolls.empty());
    Camera wider({0, -64, 3000, 1000}, -116, 0, -116, 933, 1080);
    wider.at(280, 100);
    ASSERT_EQ(wider.scrolls.size(), 1u);
    EXPECT_EQ(wider.scrolls[0].y, 162);
    // Inside the dead zone nothing is dispatched.
    Camera still({-1000, -1000, 5000, 5000}, 0, 0);
    still.at(280.5, 263);
    EXPECT_TRUE(still.scrolls.empty());
}

TEST(Viewport, DownNeedsTheArtToReachBelowTheDeviceHeight) {
    // The visible height handed in is the screen's pixel height, so a 1080-pixel screen needs
    // the art's bottom below stage y 1100 before the view moves down.
    Camera shallow({0, 0, 3000, 540}, 0, 0, 0, 933, 1080);  // bottom at 1080
    shallow.at(280.5, 400);
    EXPECT_TRUE(shallow.scrolls.empty());
    Camera deep({0, 0, 3000, 560}, 0, 0, 0, 933, 1080);  // bottom at 1120
    deep.at(280.5, 400);
    ASSERT_EQ(deep.scrolls.size(), 1u);
    EXPECT_EQ(deep.scrolls[0].y, -136);
}

}  // namespace
}  // namespace fw
