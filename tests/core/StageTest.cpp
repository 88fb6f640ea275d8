/*
 * Checks which clip a click reaches and how the event climbs to its parents, and how key and frame
 * signals treat their handlers. The click tests share a tree of screen, button and lock, where the
 * result depends on the art rectangles, visibility and the mouse setting; the signal tests need
 * only a bare stage.
 */
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

struct ClickFixture : ::testing::Test {
    Stage stage;
    Clip::Ptr screen = Clip::create("screen");
    Clip::Ptr button = Clip::create("level5");
    Clip::Ptr lock = Clip::create("lacat");
    void SetUp() override {
        screen->addChild(Clip::createArt("bg.svg", {0, 0, 700, 525}));
        button->setPosition(100, 100);
        button->addChild(Clip::createArt("button.svg", {0, 0, 80, 70}));
        // With the button at (100, 100), this art covers x 150 to 180 and y 100 to 130 on the
        // stage. The point (160, 110) therefore meets the lock, while (110, 110) meets only the
        // button and the background.
        lock->addChild(Clip::createArt("lock.svg", {50, 0, 30, 30}));
        button->addChild(lock);
        screen->addChild(button);
        stage.root().addChild(screen);
    }
};

TEST_F(ClickFixture, RoutesToTheDeepestClipThatTakesClicksAndBubbles) {
    std::vector<std::string> seen;
    button->clicked.connect([&](ClickEvent& e) { seen.push_back("button:" + e.currentTarget->name()); });
    // Reads `target`, which stays the button while the event climbs; `currentTarget` is the clip
    // whose handler is running.
    screen->clicked.connect([&](ClickEvent& e) { seen.push_back("screen:" + e.target->name()); });
    stage.dispatchClick({110, 110});
    EXPECT_EQ(seen, (std::vector<std::string>{"button:level5", "screen:level5"}));
}

TEST_F(ClickFixture, AClipThatIgnoresClicksPassesThemToItsButton) {
    // The padlock sits on the button and must not swallow the click.
    lock->setMouseEnabled(false);
    EXPECT_EQ(stage.clickTargetAt({160, 110}), button.get());
    lock->setMouseEnabled(true);
    EXPECT_EQ(stage.clickTargetAt({160, 110}), lock.get());
}

TEST_F(ClickFixture, HiddenClipsTakeNoClicks) {
    button->setVisible(false);
    // The click falls through to the background art, whose clip is the screen.
    EXPECT_EQ(stage.clickTargetAt({110, 110}), screen.get());
}

TEST(Stage, BackKeyHandlerStopsTheKeyFromReachingLaterHandlers) {
    Stage stage;
    int later = 0;
    stage.keyDown.connect([](KeyEvent& e) {
        if (e.key == Key::Back) {
            e.preventDefault();
            e.stopPropagation();
        }
    });
    // Connected second, so it runs after the handler that stops Back. Only Up gets this far, which
    // makes the count 1.
    stage.keyDown.connect([&](KeyEvent&) { ++later; });
    KeyEvent back = stage.dispatchKeyDown(Key::Back);
    EXPECT_TRUE(back.defaultPrevented);
    stage.dispatchKeyDown(Key::Up);
    EXPECT_EQ(later, 1);
}

TEST(Stage, HandlersMayUnsubscribeWhileTheEventRuns) {
    Stage stage;
    int calls = 0;
    Connection first;
    // Captured by reference, so the handler sees the connection assigned here and not the empty
    // one from before.
    first = stage.enterFrame.connect([&] {
        ++calls;
        first.disconnect();
    });
    stage.enterFrame.connect([&] { ++calls; });
    stage.tick();
    stage.tick();
    // The first tick runs both handlers and the second only the remaining one: 2 + 1 = 3. A
    // handler that leaves during the event must not make the next one be skipped.
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace fw
