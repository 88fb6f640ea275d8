// A clip's rectangle cuts away what lies outside it, for drawing and for clicks alike, and the
// rectangles of nested clips intersect.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/display/Stage.h"
#include "platform/sdl/SdlRenderer.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

constexpr int W = 700, H = 525;  // the design stage 1:1

fs::path flatArt() {
    fs::path dir = fs::temp_directory_path() / "fw-render-clip-rect";
    fs::create_directories(dir / "art");
    auto write = [&](const char* name, const char* colour) {
        std::ofstream(dir / "art" / name) << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-500 -500 1500 1500\" "
                                             "width=\"1500\" height=\"1500\"><rect x=\"-500\" y=\"-500\" width=\"1500\" "
                                             "height=\"1500\" fill=\"" << colour << "\"/></svg>\n";
    };
    write("backdrop.svg", "#204060");
    write("tile.svg", "#e0a040");
    return dir;
}

TEST(ClipRect, WhatLiesOutsideIsNeitherDrawnNorHitAndNestedRectanglesIntersect) {
    const fs::path assets = flatArt();
    // A screen under a panel that shows its x 0..300, y 0..200 (stage 100..400, 50..250); in it a
    // page at twice the size that shows its x 0..100, y 0..60 when asked (stage 150..350, 50..170);
    // in the page a button whose art covers everything.
    Stage stage;
    Clip::Ptr screen = Clip::create("screen");
    screen->addChild(Clip::createArt("art/backdrop.svg", {-500, -500, 1500, 1500}));
    Clip::Ptr panel = Clip::create("panel"), page = Clip::create("page"), tile = Clip::create("tile");
    panel->setPosition(100, 50);
    panel->setClipRect(Rect{0, 0, 300, 200});
    page->setPosition(50, 0);
    page->setScale(2);
    tile->addChild(Clip::createArt("art/tile.svg", {-500, -500, 1500, 1500}));
    page->addChild(tile);
    panel->addChild(page);
    screen->addChild(panel);
    stage.root().addChild(screen);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SdlRenderer draw(renderer, assets);
    auto drawnOver = [&](Point p) {
        const Uint8* px = static_cast<const Uint8*>(surface->pixels) + int(p.y) * surface->pitch + int(p.x) * 4;
        return px[0] == 0xe0 && px[1] == 0xa0 && px[2] == 0x40;
    };

    const struct {
        bool pageClipped;
        Point at;
        bool shown;
    } cases[] = {
        {false, {200, 100}, true},   // inside the panel
        {false, {398, 248}, true},   // just inside its far corner
        {false, {402, 100}, false},  // right of the panel
        {false, {200, 252}, false},  // below it
        {false, {95, 45}, false},    // above and left of it
        {true, {200, 100}, true},    // inside both
        {true, {370, 100}, false},   // inside the panel, right of the page's rectangle
        {true, {200, 200}, false},   // inside the panel, below the page's rectangle
        {true, {130, 100}, false},   // inside the panel, left of the page's rectangle
        {true, {450, 100}, false},   // outside both
    };
    for (const auto& c : cases) {
        page->setClipRect(c.pageClipped ? std::optional<Rect>(Rect{0, 0, 100, 60}) : std::nullopt);
        draw.draw(stage, W, H, 1.0);
        SDL_RenderFlush(renderer);
        EXPECT_EQ(drawnOver(c.at), c.shown) << c.at.x << ", " << c.at.y << (c.pageClipped ? " (page clipped)" : "");
        EXPECT_EQ(stage.clickTargetAt(c.at), c.shown ? tile.get() : screen.get()) << c.at.x << ", " << c.at.y;
        EXPECT_EQ(tile->clippedAt(c.at) == nullptr, c.shown) << c.at.x << ", " << c.at.y;
    }
    // Bounds stop at the rectangles too.
    page->setClipRect(Rect{0, 0, 100, 60});
    const Rect b = page->boundsIn(nullptr);
    EXPECT_DOUBLE_EQ(b.x, 150);
    EXPECT_DOUBLE_EQ(b.y, 50);
    EXPECT_DOUBLE_EQ(b.width, 200);
    EXPECT_DOUBLE_EQ(b.height, 120);
    page->setClipRect(std::nullopt);
    EXPECT_DOUBLE_EQ(panel->width(), 300);
    EXPECT_DOUBLE_EQ(panel->height(), 200);

    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace fw
