// Every level tile keeps its number label; on a locked tile the padlock's art must hide it
// wholly, so not even the outline of the number shows through.

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/display/Catalog.h"
#include "platform/display/Stage.h"
#include "platform/sdl/SdlRenderer.h"

namespace fw {
namespace {

constexpr int W = 1920, H = 1080;  // the tile some 180 pixels wide

/// The screen's pixels with one level tile at the stage's centre, on the padlock's frame and
/// showing that number.
std::vector<Uint8> tile(const Catalog& catalog, int lockFrame, const std::string& number) {
    Stage stage;
    Clip::Ptr button = catalog.make("LevelButton");
    button->setPosition(350, 262);
    button->child("lacat")->gotoAndStop(lockFrame);
    button->child("levelNr")->setText(number);
    stage.root().addChild(button);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        SdlRenderer draw(renderer, FROSTWHEEL_SOURCE_DIR "/assets");
        draw.draw(stage, W, H, 1.0);
        SDL_RenderFlush(renderer);
    }
    const auto* p = static_cast<const Uint8*>(surface->pixels);
    std::vector<Uint8> pixels(p, p + static_cast<std::size_t>(surface->pitch) * H);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return pixels;
}

TEST(LevelTileArt, ALockedTileHidesItsNumberAndAnOpenOneShowsIt) {
    const Catalog catalog(FROSTWHEEL_SOURCE_DIR "/assets");
    EXPECT_EQ(tile(catalog, 3, "18"), tile(catalog, 3, "")) << "the number shows through the padlock";
    EXPECT_NE(tile(catalog, 1, "18"), tile(catalog, 1, ""));
    EXPECT_NE(tile(catalog, 2, "18"), tile(catalog, 2, ""));
}

}  // namespace
}  // namespace fw
