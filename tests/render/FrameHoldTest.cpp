// The window never shows a frame of nothing (the clear colour between two screens), nor a race
// whose moving graphics are still being placed: it keeps the last picture it showed until the
// game's picture is whole.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Tween.h"
#include "platform/display/Stage.h"
#include "platform/sdl/SdlHost.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

fs::path plainArt() {
    fs::path dir = fs::temp_directory_path() / "fw-render-frame-hold";
    fs::create_directories(dir / "art");
    std::ofstream(dir / "art" / "plain.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 700 525\" "
                                                "width=\"700\" height=\"525\"><rect width=\"700\" height=\"525\" "
                                                "fill=\"#d04020\"/></svg>\n";
    return dir;
}

Clip::Ptr plainScreen() {
    Clip::Ptr screen = Clip::create("screen");
    screen->addChild(Clip::createArt("art/plain.svg", {0, 0, 700, 525}));
    return screen;
}

class WindowFrames : public testing::Test {
protected:
    /// Runs passes of the window's loop until `ticks` more ticks have run.
    void runTicks(int more) {
        const long until = ticks + more;
        while (ticks < until) {
            host.runFrame(stage, tweens, {});
            SDL_Delay(2);
        }
    }

    SdlHost host{{64, 48}, plainArt()};
    Stage stage;
    Tweener tweens;
    long ticks = 0;
    ScopedConnection counting = stage.enterFrame.connect([this] { ++ticks; });
};

TEST_F(WindowFrames, AStageWithNothingToDrawShowsNoFrame) {
    Clip::Ptr root = Clip::create("root");
    stage.root().addChild(root);
    runTicks(4);
    EXPECT_EQ(host.framesPresented(), 0u) << "only the clear colour: the window keeps what it showed";

    root->addChild(plainScreen());
    runTicks(2);
    EXPECT_GE(host.framesPresented(), 1u);
}

// A key builds a "race" whose chassis waits for its place until the first tick puts it there; the
// view follows it in the tick after, and drawing between ticks starts from the tick after that.
TEST_F(WindowFrames, ARaceIsShownOnlyTwoTicksAfterItsGraphicsGotTheirPlace) {
    Clip::Ptr root = Clip::create("root");
    root->addChild(plainScreen());
    stage.root().addChild(root);
    runTicks(2);
    ASSERT_GE(host.framesPresented(), 1u);

    long builtAt = -1, placedAt = -1;
    Clip::Ptr chassis = Clip::createArt("art/plain.svg", {0, 0, 700, 525});
    ScopedConnection build = stage.keyDown.connect([&](KeyEvent&) {
        while (root->numChildren() > 0) root->removeChildAt(0);
        chassis->markUnplaced();
        root->addChild(chassis);
        builtAt = ticks;
    });
    ScopedConnection sync = stage.enterFrame.connect([&] {
        if (builtAt >= 0 && placedAt < 0) {
            chassis->place(10, 20, 0);
            placedAt = ticks;
        }
    });
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&key);

    const std::uint64_t before = host.framesPresented();
    long firstShownAt = -1;
    while (builtAt < 0 ? ticks < 20 : ticks < builtAt + 12) {
        host.runFrame(stage, tweens, {});
        if (firstShownAt < 0 && host.framesPresented() > before) firstShownAt = ticks;
        SDL_Delay(2);
    }
    ASSERT_GE(builtAt, 0) << "the key reached the stage";
    ASSERT_GT(placedAt, builtAt);
    EXPECT_GE(firstShownAt, placedAt + 2) << "built at tick " << builtAt << ", placed at tick " << placedAt;
    EXPECT_LE(firstShownAt, placedAt + 3) << "and shown as soon as it may be";
}

}  // namespace
}  // namespace fw
