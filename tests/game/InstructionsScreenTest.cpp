#include <gtest/gtest.h>

#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The controller's card is hidden until a controller is connected; room is kept for it, so shown
// it covers nothing else of the screen, and it lies where the narrowest screen still shows it.
TEST(InstructionsScreen, KeepsRoomForTheHiddenControllerCard) {
    SimGame g({1280, 1024});
    g.toTitle();
    g.run("click TitleScreen.playTitle\n");
    Clip::Ptr screen = g.game().root().child("Instructions");
    ASSERT_TRUE(screen);
    Clip::Ptr pad = screen->child("padControls");
    ASSERT_TRUE(pad);
    EXPECT_FALSE(pad->visible());
    EXPECT_FALSE(pad->isShown());

    pad->setVisible(true);
    const Rect card = pad->boundsIn(nullptr);
    const Rect seen = g.stage().visibleArea();
    EXPECT_GE(card.x, seen.x);
    EXPECT_LE(card.x + card.width, seen.x + seen.width);
    int others = 0;
    for (const Clip::Ptr& c : screen->children()) {
        if (c == pad || !c->isShown()) continue;
        const Rect r = c->boundsIn(nullptr);
        if (r.width >= Stage::DESIGN_WIDTH) continue;  // the backdrop behind everything
        ++others;
        EXPECT_FALSE(overlap(card, r)) << (c->name().empty() ? c->className() + " " + c->text() : c->name())
                                       << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
    EXPECT_GT(others, 20);
}

}  // namespace
}  // namespace fw
