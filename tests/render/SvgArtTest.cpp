// Parts of an SVG picture are rasterised from only the shapes that meet them: the pixels must be
// those of the whole picture, and a shape whose reach cannot be worked out is never left out.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "platform/sdl/SvgArt.h"
#include "tests/support/AssetText.h"

namespace fw {
namespace {

std::string asset(const std::string& name) { return testing::assetText(name); }

SDL_Surface* rasteriseText(const std::string& text, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}

/// Bytes that differ between two RGBA32 surfaces of one size.
long differingBytes(const SDL_Surface* a, const SDL_Surface* b) {
    long n = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* p = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* q = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < a->w * 4; ++x) n += p[x] != q[x];
    }
    return n;
}

struct Picture {
    const char* source;
    Rect box;  ///< its viewBox
};

TEST(SvgArt, PartsHaveThePixelsOfTheWholePicture) {
    // A level, the dense parallax forest, a sky and a sprite, at the 1280 x 720 race scale.
    const Picture pictures[] = {{"art/levels/level1.svg", {0, -400, 3325, 1100}},
                                {"art/race/bg_mid_1.svg", {0, 0, 1500, 265}},
                                {"art/race/bg_far_4.svg", {-80, 0, 680, 265}},
                                {"art/race/bike_body.svg", {-38, -22, 76, 44}}};
    const double k = 2 * 720.0 / 525.0;
    for (const Picture& p : pictures) {
        SvgArt art(asset(p.source));
        ASSERT_TRUE(art.usable()) << p.source;
        // Three parts across the picture, of sizes a tile is cut into, the last at its edge.
        const int w = 300, h = 200;
        for (double at : {0.0, 0.45, 1.0}) {
            Rect view{p.box.x + at * std::max(0.0, p.box.width - w / k), p.box.y + at * std::max(0.0, p.box.height - h / k),
                      w / k, h / k};
            SDL_Surface* part = art.rasterise(view, w, h);
            SDL_Surface* whole = rasteriseText(art.textFor(view, w, h, false), w, h);
            ASSERT_NE(part, nullptr) << p.source;
            ASSERT_NE(whole, nullptr) << p.source;
            EXPECT_EQ(differingBytes(part, whole), 0) << p.source << " at " << at;
            SDL_FreeSurface(part);
            SDL_FreeSurface(whole);
        }
        // A part of a wide picture gets a share of its shapes.
        if (p.box.width * k > 4 * w) {
            EXPECT_LT(art.shapesMeeting({p.box.x, p.box.y, w / k, h / k}), art.shapeCount() / 2) << p.source;
        }
    }
}

TEST(SvgArt, LeavesOutOnlyShapesThatCannotReachThePart) {
    // The part is the square (0, 0) - (10, 10).
    const std::string svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="100" height="100">
<rect x="2" y="2" width="4" height="4" fill="#f00"/>
<rect x="50" y="50" width="4" height="4" fill="#0f0"/>
<circle cx="30" cy="5" r="2" fill="none" stroke="#00f" stroke-width="40"/>
<path d="M 60 60 l 5 5 q 2 2 4 0 z" fill="#ff0"/>
<path d="M 60 60 A 40 40 0 1 1 61 60" fill="#0ff"/>
<g transform="translate(-55 -55)"><rect x="57" y="57" width="2" height="2" fill="#f0f"/></g>
<rect x="80" y="80" width="2" height="2" style="fill:#000"/>
<polygon points="70,70 75,70 72,75" transform="skewX(30)" fill="#888"/>
<text x="90" y="90">?</text>
</svg>)svg";
    SvgArt art(svg);
    ASSERT_TRUE(art.usable());
    EXPECT_EQ(art.shapeCount(), 8u);
    // Kept: the first rect, the wide stroke, the arc's sweep, the moved rect, the styled rect,
    // and the polygon (skews are read: it still lies far off, so it goes).
    const std::string text = art.textFor({0, 0, 10, 10}, 10, 10);
    EXPECT_NE(text.find("#f00"), std::string::npos);
    EXPECT_EQ(text.find("#0f0"), std::string::npos);
    EXPECT_NE(text.find("#00f"), std::string::npos);
    EXPECT_EQ(text.find("#ff0"), std::string::npos);
    EXPECT_NE(text.find("#0ff"), std::string::npos);
    EXPECT_NE(text.find("#f0f"), std::string::npos);
    EXPECT_NE(text.find("fill:#000"), std::string::npos);
    EXPECT_EQ(text.find("#888"), std::string::npos);
    EXPECT_NE(text.find("<text"), std::string::npos);
    EXPECT_EQ(art.shapesMeeting({0, 0, 10, 10}), 5u);
}

TEST(SvgArt, ADashedStrokeComesOutTheSameEveryTime) {
    // The rounded, dashed border of the touch hints: SDL_image's own dashing reads stale
    // memory for a path's last dash, and drew stray lines in some rasterisations.
    SvgArt art(asset("art/race/touch_hint_brake.svg"));
    ASSERT_TRUE(art.usable());
    const std::string text = art.textFor({-152, -62, 304, 124}, 417, 171);
    EXPECT_EQ(text.find("stroke-dasharray"), std::string::npos);
    EXPECT_NE(text.find("stroke=\"#0e2340\""), std::string::npos);
    SDL_Surface* first = art.rasterise({-152, -62, 304, 124}, 417, 171);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 20; ++i) {
        SDL_Surface* again = art.rasterise({-152, -62, 304, 124}, 417, 171);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(differingBytes(first, again), 0) << "rasterisation " << i;
        SDL_FreeSurface(again);
    }
    SDL_FreeSurface(first);
}

TEST(SvgArt, AnUnusableTextRasterisesAsNothing) {
    for (const char* text : {"", "not xml", "<html/>"}) {
        SvgArt art(text);
        EXPECT_FALSE(art.usable()) << text;
        EXPECT_EQ(art.rasterise({0, 0, 10, 10}, 10, 10), nullptr) << text;
    }
}

TEST(SvgArt, APlanCoversThePartOnceInPiecesOfBoundedCost) {
    SvgArt art(asset("art/levels/level12.svg"));
    ASSERT_TRUE(art.usable());
    const double k = 2 * 1080.0 / 525.0;
    const int w = 1024, h = 1024;
    const Rect view{1024 / k, -400 + 1024 / k, w / k, h / k};
    auto parts = art.plan(view, w, h, 2.0);
    ASSERT_GT(parts.size(), 1u);
    std::vector<int> covered(static_cast<std::size_t>(w) * h, 0);
    for (const SDL_Rect& r : parts) {
        EXPECT_GE(r.w, 32);
        EXPECT_GE(r.h, 16);
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) ++covered[static_cast<std::size_t>(y) * w + x];
        // A part is split further only while its estimate is above the target.
        const double kx = view.width / w, ky = view.height / h;
        if (r.w >= 64 && r.h >= 32) {
            EXPECT_LE(art.estimateMs({view.x + r.x * kx, view.y + r.y * ky, r.w * kx, r.h * ky}, r.w, r.h), 2.0);
        }
    }
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), static_cast<long>(covered.size()));
}

}  // namespace
}  // namespace fw
