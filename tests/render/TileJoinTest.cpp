// Pictures larger than a tile are drawn from several: a see-through layer of one flat colour
// (the dimming behind a popup) must come out flat across every join, at every screen size of
// the scaling table, steady, changing size, mirrored or turned.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/display/Stage.h"
#include "platform/sdl/ArtTiles.h"
#include "platform/sdl/SdlRenderer.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// Both layers reach well past what any of the screens shows of the design stage.
constexpr Rect LAYER{-300, -60, 1300, 645};

fs::path flatArt() {
    fs::path dir = fs::temp_directory_path() / "fw-render-tile-joins";
    fs::create_directories(dir / "art");
    auto write = [&](const char* name, const char* fill) {
        std::ofstream svg(dir / "art" / name);
        svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << LAYER.x << ' ' << LAYER.y << ' '
            << LAYER.width << ' ' << LAYER.height << "\" width=\"" << LAYER.width << "\" height=\"" << LAYER.height
            << "\">\n<rect x=\"" << LAYER.x << "\" y=\"" << LAYER.y << "\" width=\"" << LAYER.width << "\" height=\""
            << LAYER.height << "\" " << fill << "/>\n</svg>\n";
    };
    write("backdrop.svg", "fill=\"#acc3e6\"");
    write("dim.svg", "fill=\"#0e2340\" opacity=\".55\"");
    return dir;
}

struct Output {
    int w, h;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    Output(int width, int height) : w(width), h(height) {}
    ~Output() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    const Uint8* pixel(int x, int y) const {
        return static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
    }
};

struct Placing {
    const char* name;
    void (*place)(Clip& dim);
};

const Placing PLACINGS[] = {
    {"steady", [](Clip&) {}},
    // Growing between the last two ticks: drawn scaled from a raster of the next size step.
    {"growing", [](Clip& dim) { dim.setScale(1.004); }},
    {"mirrored", [](Clip& dim) {
         dim.setX(700);
         dim.setScaleX(-1);
     }},
    {"turned", [](Clip& dim) { dim.setRotation(0.3); }},
};

TEST(TileJoins, AFlatSeeThroughLayerShowsNoJoinAtAnyScreenSize) {
    const fs::path assets = flatArt();
    const struct {
        int w, h;
    } screens[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {1280, 1024}, {2340, 1080}};
    for (const auto& screen : screens) {
        double scale, ox, oy;
        SdlRenderer::stageFit(screen.w, screen.h, scale, ox, oy);
        // The layer must really be drawn from more than one tile.
        ASSERT_GT(ArtTiles::grid(LAYER, scale).cols, 1) << screen.w << "x" << screen.h;
        for (const Placing& placing : PLACINGS) {
            Stage stage;
            stage.root().addChild(Clip::createArt("art/backdrop.svg", LAYER));
            Clip::Ptr dim = Clip::create("dim");
            dim->addChild(Clip::createArt("art/dim.svg", LAYER));
            stage.root().addChild(dim);
            stage.tick();
            placing.place(*dim);
            Output out(screen.w, screen.h);
            SdlRenderer renderer(out.renderer, assets);
            renderer.draw(stage, out.w, out.h, 1.0);
            SDL_RenderFlush(out.renderer);
            // Every pixel of the design stage (but a margin at its edges, where the turned
            // layer's own edges may come) is the one colour of the dimmed backdrop.
            const int margin = static_cast<int>(std::ceil(8 * scale));
            const int x0 = std::max(0, static_cast<int>(ox) + margin), x1 = std::min(out.w, static_cast<int>(ox + 700 * scale) - margin);
            const int y0 = static_cast<int>(oy) + margin, y1 = static_cast<int>(oy + 525 * scale) - margin;
            const Uint8* want = out.pixel(x0, y0);
            int bad = 0;
            std::ostringstream first;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const Uint8* got = out.pixel(x, y);
                    bool same = true;
                    for (int c = 0; c < 3; ++c) same = same && std::abs(got[c] - want[c]) <= 2;
                    if (same) continue;
                    if (bad++ == 0)
                        first << " first at (" << x << ", " << y << "): " << int(got[0]) << "," << int(got[1]) << ","
                              << int(got[2]) << " beside " << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
                }
            }
            EXPECT_EQ(bad, 0) << screen.w << "x" << screen.h << ", " << placing.name << ":" << first.str();
        }
    }
}

}  // namespace
}  // namespace fw
