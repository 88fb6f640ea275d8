// See-through pixels blended straight onto a surface: as SDL's own blend, inside the clip only,
// and to the byte the same by the SSE2 path (the desktop's) and the scalar one (the browser's).

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/PixelBlend.h"
#include "tests/render/PixelBlendScalar.h"

namespace fw {
namespace {

struct BlendCase {
    const char* name;
    Uint8 steadyAlpha;
    SDL_Rect clip;
};

TEST(PixelBlend, BlendsAsSdlDoesInsideTheClipAndNowhereElse) {
    constexpr int W = 23, H = 9;  // a width that leaves a tail after groups of four
    // A picture of every alpha from clear to solid, over a backdrop of mixed colours.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<Uint32*>(picture->pixels);
    for (int i = 0; i < W * H; ++i)
        px[i] = SDL_MapRGBA(picture->format, (i * 37) & 0xff, (i * 91) & 0xff, (i * 13) & 0xff, (i * 29) % 256);
    for (const BlendCase& c : {BlendCase{"whole", 255, {0, 0, 40, 30}}, BlendCase{"faded", 102, {0, 0, 40, 30}},
                               BlendCase{"clipped", 255, {9, 4, 11, 3}}}) {
        SCOPED_TRACE(c.name);
        SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* sdls = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ARGB8888);
        for (SDL_Surface* s : {ours, sdls})
            for (int i = 0; i < 40 * 30; ++i)
                static_cast<Uint32*>(s->pixels)[i] = SDL_MapRGBA(s->format, (i * 7) & 0xff, 200, (i * 3) & 0xff, 255);
        const std::vector<Uint32> before(static_cast<Uint32*>(ours->pixels), static_cast<Uint32*>(ours->pixels) + 40 * 30);
        blendPixels(ours, {5, 3}, px, W, H, W, c.steadyAlpha, c.clip);
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(picture, c.steadyAlpha);
        SDL_SetClipRect(sdls, &c.clip);
        SDL_Rect at{5, 3, W, H};
        SDL_BlitSurface(picture, nullptr, sdls, &at);
        int worst = 0, changedOutside = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const int i = y * 40 + x;
                const Uint32 a = static_cast<Uint32*>(ours->pixels)[i], b = static_cast<Uint32*>(sdls->pixels)[i];
                for (int shift = 0; shift < 24; shift += 8)
                    worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
                const SDL_Point p{x, y};
                if (!SDL_PointInRect(&p, &c.clip)) changedOutside += a != before[i];
            }
        }
        // SDL divides by 256 where this divides by 255: up to three levels apart. A wrong weight
        // or channel is far off.
        EXPECT_LE(worst, 3);
        EXPECT_EQ(changedOutside, 0);
        SDL_FreeSurface(ours);
        SDL_FreeSurface(sdls);
    }
    SDL_FreeSurface(picture);
}

TEST(PixelBlend, RowSpansLimitTheWalkToTheVisibleColumns) {
    // Two visible pixels in the middle row, clear elsewhere: their spans, and a blend that takes
    // them touches those two pixels and nothing else, even where the spans say to skip more.
    constexpr int W = 7, H = 3;
    std::vector<Uint32> picture(W * H, 0);
    picture[1 * W + 2] = 0xff'10'20'30;
    picture[1 * W + 5] = 0x80'40'50'60;
    const auto spans = visibleSpans(picture, W, 0xff000000);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0], std::make_pair(0, 0));
    EXPECT_EQ(spans[1], std::make_pair(2, 6));
    EXPECT_EQ(spans[2], std::make_pair(0, 0));
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 10, 5, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<Uint32*>(target->pixels);
    std::fill(px, px + 50, 0xff'ff'ff'ff);
    const std::pair<int, int> narrower[H] = {{0, 0}, {2, 4}, {0, 0}};  // leaves out the second pixel
    blendPixels(target, {1, 1}, picture.data(), W, H, W, 255, {0, 0, 10, 5}, narrower);
    for (int i = 0; i < 50; ++i) {
        if (i == 2 * 10 + 3) EXPECT_EQ(px[i], 0xff'10'20'30u);
        else EXPECT_EQ(px[i], 0xff'ff'ff'ffu) << i;
    }
    SDL_FreeSurface(target);
}

// What a case's picture holds. Clear pixels keep colours, so that a path that writes them shows.
enum class Fill { Clear, Opaque, EveryAlpha, ClearAmongVisible };

struct PathCase {
    const char* name;
    Fill fill;
    Uint8 steadyAlpha;
    SDL_Point at = {3, 2};
    SDL_Rect clip = {0, 0, 48, 14};  ///< the whole target unless cut
    bool cutSpans = false;           ///< rows walked between spans that start and end off the groups of four
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
};

TEST(PixelBlend, ScalarPathBlendsTheSameBytesAsTheSse2Path) {
    // Each case at every width from none to two groups of four and three more, and at one wide
    // enough for every alpha: the groups of four, and tails of 0 to 3 pixels after them.
    constexpr int TW = 48, TH = 14, H = 9;
    const PathCase cases[] = {
        {"every alpha", Fill::EveryAlpha, 255},
        {"every alpha, faded", Fill::EveryAlpha, 77},
        {"steady alpha 0", Fill::EveryAlpha, 0},
        {"steady alpha 1", Fill::EveryAlpha, 1},
        {"steady alpha 254", Fill::EveryAlpha, 254},
        {"fully clear", Fill::Clear, 255},
        {"fully opaque", Fill::Opaque, 255},
        {"fully opaque, faded", Fill::Opaque, 128},
        {"clear pixels among visible ones", Fill::ClearAmongVisible, 255},
        {"clipped", Fill::EveryAlpha, 255, {3, 2}, {6, 3, 13, 5}},
        {"row spans cut", Fill::EveryAlpha, 180, {3, 2}, {0, 0, TW, TH}, true},
        {"row spans cut and clipped", Fill::ClearAmongVisible, 255, {3, 2}, {5, 4, 22, 9}, true},
        {"off the top left", Fill::EveryAlpha, 200, {-2, -1}},
        {"off the bottom right", Fill::EveryAlpha, 200, {20, 8}},
        {"alpha in the low byte", Fill::EveryAlpha, 99, {3, 2}, {0, 0, TW, TH}, true, SDL_PIXELFORMAT_RGBA8888},
        {"a window's surface without alpha", Fill::EveryAlpha, 200, {3, 2}, {0, 0, TW, TH}, false,
         SDL_PIXELFORMAT_RGB888},
        {"RGBA32", Fill::ClearAmongVisible, 140, {3, 2}, {0, 0, TW, TH}, false, SDL_PIXELFORMAT_RGBA32},
    };
    // A backdrop of mixed bytes, its alpha byte included.
    std::vector<Uint32> backdrop(TW * TH);
    Uint32 seed = 12345;
    for (Uint32& px : backdrop) px = seed = seed * 1664525u + 1013904223u;
    for (const PathCase& c : cases) {
        SDL_Surface* sse2 = SDL_CreateRGBSurfaceWithFormat(0, TW, TH, 32, c.format);
        SDL_Surface* scalar = SDL_CreateRGBSurfaceWithFormat(0, TW, TH, 32, c.format);
        ASSERT_TRUE(sse2 && scalar) << c.name;
        const SDL_PixelFormat* f = sse2->format;
        const Uint32 alphaMask = ~(f->Rmask | f->Gmask | f->Bmask);
        const int alphaShift = alphaMask == 0xff ? 0 : 24;
        for (int w : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 37}) {
            SCOPED_TRACE(std::string(c.name) + ", width " + std::to_string(w));
            std::vector<Uint32> picture(static_cast<std::size_t>(w) * H);
            for (int i = 0; i < w * H; ++i) {
                const Uint32 colour = (i * 2654435761u) & ~alphaMask;
                Uint32 a = 0;
                if (c.fill == Fill::Opaque) a = 255;
                if (c.fill == Fill::EveryAlpha) a = (i * 7) % 256;  // all 256 in the widest
                if (c.fill == Fill::ClearAmongVisible) a = (i / 4) % 2 == 0 || i % 3 == 0 ? 0 : 100 + i % 156;
                picture[i] = colour | (a << alphaShift);
            }
            std::vector<std::pair<int, int>> spans;
            for (int row = 0; row < H; ++row)
                spans.push_back(row % 4 == 3 ? std::pair{0, 0} : std::pair{row % 3, w - 1 - row % 2});
            for (SDL_Surface* s : {sse2, scalar})
                std::copy(backdrop.begin(), backdrop.end(), static_cast<Uint32*>(s->pixels));
            const std::pair<int, int>* rowSpans = c.cutSpans ? spans.data() : nullptr;
            fw::blendPixels(sse2, c.at, picture.data(), w, H, w, c.steadyAlpha, c.clip, rowSpans);
            fw::scalar::blendPixels(scalar, c.at, picture.data(), w, H, w, c.steadyAlpha, c.clip, rowSpans);
            const auto* a = static_cast<const Uint32*>(sse2->pixels);
            const auto* b = static_cast<const Uint32*>(scalar->pixels);
            const auto differ = std::mismatch(a, a + TW * TH, b);
            EXPECT_EQ(differ.first, a + TW * TH) << "first at pixel " << (differ.first - a) << ": SSE2 " << std::hex
                                                 << *differ.first << ", scalar " << *differ.second;
        }
        SDL_FreeSurface(sse2);
        SDL_FreeSurface(scalar);
    }
}

}  // namespace
}  // namespace fw
