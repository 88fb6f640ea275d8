// The renderer's caches while a wide picture scrolls past: they keep to their budgets, textures go
// with the pictures they showed, and what is drawn does not depend on what was prepared ahead
// or dropped on the way.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/display/Stage.h"
#include "platform/sdl/SdlRenderer.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

constexpr int W = 320, H = 240;
constexpr double ART_W = 40000, ART_H = 525;

/// A folder with one very wide picture: a band of ground in blocks of colour below clear sky,
/// with see-through spots, so that its tiles are clear, opaque and mixed.
fs::path wideArt() {
    fs::path dir = fs::temp_directory_path() / "fw-render-wide-art";
    fs::create_directories(dir / "art");
    std::ofstream svg(dir / "art/wide.svg");
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << ART_W << ' ' << ART_H << "\" width=\"" << ART_W
        << "\" height=\"" << ART_H << "\">\n";
    for (int i = 0; i < 400; ++i) {
        const double x = i * 100.0, top = 250 + 60 * ((i * 7) % 5);
        svg << "<rect x=\"" << x << "\" y=\"" << top << "\" width=\"100\" height=\"" << ART_H - top << "\" fill=\"#"
            << std::hex << (0x204060 + (i * 0x030507) % 0x9f9f9f) << std::dec << "\"/>\n";
        svg << "<circle cx=\"" << x + 50 << "\" cy=\"" << top - 30 << "\" r=\"20\" fill=\"#fff\" opacity=\"0.6\"/>\n";
    }
    svg << "</svg>\n";
    return dir;
}

struct Target {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ~Target() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    std::vector<Uint8> pixels() {
        SDL_RenderFlush(renderer);
        const auto* p = static_cast<const Uint8*>(surface->pixels);
        return {p, p + static_cast<std::size_t>(surface->pitch) * surface->h};
    }
};

class RendererCache : public ::testing::Test {
protected:
    void SetUp() override {
        assets = wideArt();
        art = Clip::createArt("art/wide.svg", {0, 0, ART_W, ART_H});
        stage.root().addChild(art);
    }
    /// One tick of scrolling: the picture moves left by `step` design units.
    void scroll(double step) {
        stage.tick();
        art->setX(art->x() - step);
    }
    fs::path assets;
    Stage stage;
    Clip::Ptr art;
};

TEST_F(RendererCache, ArtKeepsToItsBudgetWhileAPictureScrollsPast) {
    Target target;
    SdlRenderer draw(target.renderer, assets);
    std::size_t budget = 0;
    for (int tick = 0; tick < 300; ++tick) {
        scroll(120);
        draw.draw(stage, W, H, 1.0);
        const SdlRenderer::CacheUse use = draw.cacheUse();
        budget = use.art.budget;
        ASSERT_LE(use.art.bytes, use.art.budget) << "tick " << tick;
        draw.prefetch(stage, W, H, 4.0);
        ASSERT_LE(draw.cacheUse().art.bytes, use.art.budget) << "tick " << tick;
    }
    // The whole picture is some 18 MB at this size: most of it has come and gone.
    const SdlRenderer::CacheUse use = draw.cacheUse();
    EXPECT_GT(budget, 0u);
    EXPECT_LE(use.art.peak, budget);
    EXPECT_GT(use.cellsRasterised, 18);
}

TEST_F(RendererCache, WhatIsDrawnDoesNotDependOnWhatWasPreparedOrDropped) {
    // One renderer scrolls all the way, preparing ahead and dropping behind.
    Target travelled;
    SdlRenderer longLived(travelled.renderer, assets);
    for (int tick = 0; tick < 120; ++tick) {
        scroll(90);
        longLived.draw(stage, W, H, 1.0);
        longLived.prefetch(stage, W, H, 4.0);
    }
    scroll(37);  // a step that leaves the view between tiles and cells
    longLived.draw(stage, W, H, 1.0);
    const std::vector<Uint8> afterTravel = travelled.pixels();

    // A fresh one draws the view from cells rasterised for it alone...
    Target fresh;
    SdlRenderer cold(fresh.renderer, assets);
    cold.draw(stage, W, H, 1.0);
    EXPECT_EQ(fresh.pixels(), afterTravel);

    // ...and another from whole tiles prepared beforehand.
    Target prepared;
    SdlRenderer warm(prepared.renderer, assets);
    warm.draw(stage, W, H, 1.0);
    warm.prefetch(stage, W, H, 10000.0);
    warm.draw(stage, W, H, 1.0);
    EXPECT_EQ(prepared.pixels(), afterTravel);
}

TEST_F(RendererCache, APicturesTextureGoesWithThePicture) {
    auto picture = std::make_shared<Picture>();
    picture->width = 64;
    picture->height = 32;
    picture->rgba.assign(64 * 32 * 4, 0x80);
    Clip::Ptr shown = Clip::createPicture(picture);
    stage.root().addChild(shown);
    Target target;
    SdlRenderer draw(target.renderer, assets);
    draw.draw(stage, W, H, 1.0);
    EXPECT_EQ(draw.cacheUse().pictures.bytes, 64u * 32u * 4u);
    // The download is dropped with the clip that showed it.
    shown->removeFromParent();
    shown.reset();
    picture.reset();
    draw.draw(stage, W, H, 1.0);
    EXPECT_EQ(draw.cacheUse().pictures.bytes, 0u);
}

}  // namespace
}  // namespace fw
