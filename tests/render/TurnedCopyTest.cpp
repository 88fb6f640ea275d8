// See-through turned art (the ghost) is turned by the CPU in whole steps and copied upright: the
// turned pixels land where a clockwise turn about the centre puts them, and on the screen they
// cover what SDL's own turning copy covers.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/display/Stage.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/TurnedPixels.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

TEST(TurnedPixels, QuarterTurnsMoveEveryPixelWhereAClockwiseTurnPutsIt) {
    PixelBlock picture{5, 3, {}};
    for (int i = 0; i < picture.w * picture.h; ++i) picture.pixels.push_back(0xff000000u | static_cast<Uint32>(i + 1));
    for (bool smooth : {false, true}) {
        for (int quarter = 0; quarter < 4; ++quarter) {
            const PixelBlock out = turnPixels(picture, 90.0 * quarter, smooth);
            const bool across = quarter % 2 == 1;
            ASSERT_EQ(out.w, (across ? picture.h : picture.w) + 2);
            ASSERT_EQ(out.h, (across ? picture.w : picture.h) + 2);
            int found = 0;
            for (int y = 0; y < picture.h; ++y) {
                for (int x = 0; x < picture.w; ++x) {
                    // The pixel's centre from the picture's, turned clockwise (y grows downwards).
                    double dx = x + 0.5 - picture.w / 2.0, dy = y + 0.5 - picture.h / 2.0;
                    for (int q = 0; q < quarter; ++q) {
                        const double t = dx;
                        dx = -dy;
                        dy = t;
                    }
                    const int ox = static_cast<int>(std::floor(out.w / 2.0 + dx)), oy = static_cast<int>(std::floor(out.h / 2.0 + dy));
                    EXPECT_EQ(out.pixels[oy * out.w + ox], picture.pixels[y * picture.w + x])
                        << (smooth ? "smooth" : "nearest") << ", " << 90 * quarter << " degrees, pixel " << x << "," << y;
                }
            }
            for (Uint32 p : out.pixels) found += p != 0;
            EXPECT_EQ(found, picture.w * picture.h) << (smooth ? "smooth" : "nearest") << ", " << 90 * quarter;
        }
    }
}

TEST(TurnedPixels, SmoothTurningKeepsAFlatPictureFlatInsideAndSoftensOnlyItsEdges) {
    const Uint32 colour = 0xff3c82c8u;
    PixelBlock picture{40, 20, std::vector<Uint32>(800, colour)};
    const PixelBlock out = turnPixels(picture, 30, true);
    int inside = 0, edge = 0;
    for (Uint32 p : out.pixels) {
        const Uint32 alpha = p >> 24;
        if (alpha == 255) {
            // Mixing a pixel with its like must give it back, channel by channel.
            EXPECT_EQ(p, colour);
            ++inside;
        } else if (alpha > 0) {
            // Mixed with the clear pixels around: every channel scaled alike, the alpha too.
            for (int shift = 0; shift < 24; shift += 8) {
                const int got = static_cast<int>((p >> shift) & 0xff), full = static_cast<int>((colour >> shift) & 0xff);
                EXPECT_NEAR(got * 255.0, full * static_cast<double>(alpha), 3 * 255.0) << std::hex << p;
            }
            ++edge;
        }
    }
    EXPECT_GT(inside, 600);
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 400);
}

TEST(TurnedPixels, PiecesCoverEveryVisiblePixelOnceAndSolidOnesOnlyTheArtsOwnAlpha) {
    // A turned see-through disc: solid inside, softened at its edge, clear around it.
    constexpr Uint8 ART_ALPHA = 102;
    PixelBlock disc{60, 44, {}};
    for (int y = 0; y < disc.h; ++y) {
        for (int x = 0; x < disc.w; ++x) {
            const double d = std::hypot(x + 0.5 - 30, y + 0.5 - 22);
            const double cover = std::clamp(19.0 - d, 0.0, 1.0);
            disc.pixels.push_back(static_cast<Uint32>(std::lround(cover * ART_ALPHA)) << 24 | 0x2a5688u);
        }
    }
    const PixelBlock block = turnPixels(disc, 17, true);
    const BlockPieces pieces = splitPieces(block, ART_ALPHA);
    ASSERT_FALSE(pieces.solid.empty());
    std::vector<int> times(block.pixels.size(), 0);
    for (const auto* list : {&pieces.solid, &pieces.mixed}) {
        for (const SDL_Rect& r : *list) {
            ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= block.w && r.y + r.h <= block.h);
            for (int y = r.y; y < r.y + r.h; ++y) {
                for (int x = r.x; x < r.x + r.w; ++x) {
                    ++times[static_cast<std::size_t>(y) * block.w + x];
                    if (list == &pieces.solid) {
                        ASSERT_EQ(block.pixels[y * block.w + x] >> 24, ART_ALPHA) << x << "," << y;
                    }
                }
            }
        }
    }
    long solid = 0, visible = 0;
    for (const SDL_Rect& r : pieces.solid) solid += static_cast<long>(r.w) * r.h;
    for (std::size_t i = 0; i < times.size(); ++i) {
        ASSERT_LE(times[i], 1) << "pixel " << i % block.w << "," << i / block.w << " copied twice";
        if (block.pixels[i] >> 24) {
            ASSERT_EQ(times[i], 1) << "pixel " << i % block.w << "," << i / block.w << " left out";
            ++visible;
        }
    }
    // Most of a disc this size is copied the fast way.
    EXPECT_GT(solid, visible / 2);
}

// A bar with a round knob at its right end, so that a turn the wrong way or about the wrong
// point does not cover the same pixels.
fs::path knobArt() {
    fs::path dir = fs::temp_directory_path() / "fw-render-turned-copy";
    fs::create_directories(dir / "art");
    std::ofstream svg(dir / "art/knob.svg");
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-40 -20 80 40\" width=\"80\" height=\"40\">\n"
           "<rect x=\"-38\" y=\"-6\" width=\"56\" height=\"12\" fill=\"#f06a22\"/>\n"
           "<circle cx=\"26\" cy=\"0\" r=\"12\" fill=\"#2a5688\"/>\n</svg>\n";
    return dir;
}

TEST(TurnedCopy, SeeThroughTurnedArtCoversWhatSdlsOwnTurningCovers) {
    const fs::path assets = knobArt();
    constexpr int W = 640, H = 480;
    struct Drawn {
        std::vector<bool> covered;
        std::size_t turnedBytes = 0;
    };
    auto draw = [&](double alpha, double degrees) {
        Stage stage;
        Clip::Ptr holder = Clip::create("holder");
        holder->setAlpha(alpha);
        Clip::Ptr art = Clip::createArt("art/knob.svg", {-40, -20, 80, 40});
        art->setX(350);
        art->setY(260);
        art->setScale(3);
        holder->addChild(art);
        stage.root().addChild(holder);
        stage.tick();
        art->setRotation(degrees);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        Drawn drawn;
        {
            SdlRenderer sdl(renderer, assets);
            sdl.draw(stage, W, H, 1.0);
            SDL_RenderFlush(renderer);
            drawn.turnedBytes = sdl.cacheUse().turnedCopies.bytes;
        }
        // What differs from the clear colour the renderer starts each frame with.
        const Uint8* p = static_cast<const Uint8*>(surface->pixels);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const Uint8* px = p + y * surface->pitch + x * 4;
                drawn.covered.push_back(px[0] != 0x0e || px[1] != 0x23 || px[2] != 0x40);
            }
        }
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        return drawn;
    };
    for (double degrees : {7.3, 33.6, 90.0, -121.4, 179.7}) {
        const Drawn stepped = draw(0.4, degrees), sdls = draw(0.6, degrees);
        EXPECT_GT(stepped.turnedBytes, 0u) << degrees << ": a ghost's alpha turns in steps";
        EXPECT_EQ(sdls.turnedBytes, 0u) << degrees << ": art this opaque is turned by SDL";
        int both = 0, either = 0;
        for (std::size_t i = 0; i < stepped.covered.size(); ++i) {
            both += stepped.covered[i] && sdls.covered[i];
            either += stepped.covered[i] || sdls.covered[i];
        }
        ASSERT_GT(either, 5000) << degrees;
        // Half a step of turn and half a pixel of placing move only the outline.
        EXPECT_GT(static_cast<double>(both) / either, 0.9) << degrees << " degrees";
    }
}

TEST(TurnedCopy, UprightSeeThroughArtInPiecesLooksAsSdlBlendsIt) {
    const fs::path assets = knobArt();
    constexpr int W = 640, H = 480;
    // The same picture at 40%: steady (drawn in pieces from its own copy), and fading in until
    // this tick (drawn by SDL from its tile at the alpha of the moment).
    auto draw = [&](double alphaBefore, std::size_t* copies, bool straightOnto) {
        Stage stage;
        Clip::Ptr holder = Clip::create("holder");
        holder->setAlpha(alphaBefore);
        Clip::Ptr art = Clip::createArt("art/knob.svg", {-40, -20, 80, 40});
        art->setX(350);
        art->setY(260);
        art->setScale(3);
        holder->addChild(art);
        stage.root().addChild(holder);
        stage.tick();
        holder->setAlpha(0.4);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        {
            SdlRenderer sdl(renderer, assets);
            if (straightOnto) sdl.drawsOnto(surface);
            sdl.draw(stage, W, H, 1.0);  // rasterises the tile
            sdl.draw(stage, W, H, 1.0);
            SDL_RenderFlush(renderer);
            *copies = sdl.cacheUse().turnedCopies.bytes;
        }
        const auto* p = static_cast<const Uint8*>(surface->pixels);
        std::vector<Uint8> pixels(p, p + static_cast<std::size_t>(surface->pitch) * H);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        return pixels;
    };
    std::size_t fadingCopies = 0;
    const std::vector<Uint8> fading = draw(0.3, &fadingCopies, false);
    EXPECT_EQ(fadingCopies, 0u);
    // In SDL's pieces, and blended straight onto the renderer's surface.
    for (bool straightOnto : {false, true}) {
        SCOPED_TRACE(straightOnto ? "straight onto the surface" : "in pieces");
        std::size_t steadyCopies = 0;
        const std::vector<Uint8> steady = draw(0.4, &steadyCopies, straightOnto);
        EXPECT_GT(steadyCopies, 0u);
        int worst = 0, changed = 0;
        for (std::size_t i = 0; i < steady.size(); ++i) {
            worst = std::max(worst, std::abs(steady[i] - fading[i]));
            changed += steady[i] != 0x0e && steady[i] != 0x23 && steady[i] != 0x40;
        }
        EXPECT_GT(changed, 5000);
        // The blends round differently, by a level or two; a misplaced or missing piece shows
        // the backdrop or the art at full strength.
        EXPECT_LE(worst, 4);
    }
}

}  // namespace
}  // namespace fw
