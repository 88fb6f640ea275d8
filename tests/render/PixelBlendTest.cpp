// See-through pixels blended straight onto a surface: as SDL's own blend, inside the clip only.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/sdl/PixelBlend.h"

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

}  // namespace
}  // namespace fw
