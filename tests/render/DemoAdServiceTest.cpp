// The desktop's demonstration ads, drawn by SDL's software renderer into a plain surface: the
// interstitial's life from loading to closing, and what lands on the frame.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/DemoAdService.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// Drives DemoAdService with a made-up clock and a software renderer, then judges it by pixels read
// back, by whether presses were taken and by the order of its signals. The fixture paints the
// frame green first, so a pixel still equal to GAME was left alone by the ads. Time reaches the
// service only through update, in milliseconds, so no test waits. An interstitial has to be
// cached, updated until ready, shown and updated once more before presented is heard, while the
// banner can be drawn straight after showBanner.
constexpr int W = 640, H = 360;
// Written as alpha, red, green, blue, the layout pixel() reads back; it has to match the colour
// drawGame clears with.
constexpr Uint32 GAME = 0xff00ff00;  // the game's frame, pure green
constexpr Uint32 RED = 0xffff0000;

/// An output the size of a small window, the game's frame already drawn on it.
class DemoAds : public testing::Test {
protected:
    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        // A failed assertion here skips the test body but TearDown still runs, which is why that
        // one checks both pointers.
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        drawGame();
    }
    void TearDown() override {
        // The renderer draws into the surface, so it goes first.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    void drawGame() {
        SDL_SetRenderDrawColor(renderer, 0, 255, 0, 255);
        SDL_RenderClear(renderer);
    }
    Uint32 pixel(int x, int y) {
        Uint32 p = 0;
        SDL_Rect at{x, y, 1, 1};
        // Reading back also carries out the drawing still queued, so tests can call this right
        // after draw without presenting. The 4 is the row length in bytes for one pixel.
        SDL_RenderReadPixels(renderer, &at, SDL_PIXELFORMAT_ARGB8888, &p, 4);
        return p;
    }
    /// A one-colour promotion picture saved as PNG.
    static fs::path redPicture() {
        fs::path file = fs::temp_directory_path() / "fw-demo-ad-red.png";
        // A single colour stays exactly RED however the picture is scaled, so tests can compare
        // for equality.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, RED);
        IMG_SavePNG(s, file.string().c_str());
        SDL_FreeSurface(s);
        return file;
    }
    static SDL_Point centreOf(const SDL_Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// Records the signals in the order they arrive. The handlers keep this object's address, so it
// must stay in place while ads can still emit.
struct Heard {
    explicit Heard(AdService& ads) {
        ads.received.connect([this] { names.push_back("received"); });
        ads.presented.connect([this] { names.push_back("presented"); });
        ads.dismissed.connect([this] { names.push_back("dismissed"); });
        ads.leftApplication.connect([this] { names.push_back("leftApplication"); });
    }
    std::vector<std::string> names;
};

using Names = std::vector<std::string>;

/// Loads an interstitial and shows it, as the game would on its frames.
void loadAndShow(DemoAdService& ads, double& now) {
    ads.cacheInterstitial();
    // Stops at ten seconds so that a load that never ends cannot hang the test. If the update at
    // 1500 makes the ad ready, now leaves the loop at 1600 and the last update gets 1700; the
    // caller can carry on from there.
    for (now = 0; !ads.interstitialReady() && now < 10'000; now += 100) ads.update(now);
    ads.showInterstitial();
    ads.update(now += 100);
}

TEST_F(DemoAds, AnInterstitialLoadsShowsAndClosesWithItsEvents) {
    DemoAdService ads({fs::path("/nonexistent/promo.png")});
    Heard heard(ads);
    ads.showInterstitial();
    EXPECT_FALSE(ads.interstitialOnScreen()) << "nothing has loaded";

    ads.cacheInterstitial();
    ads.update(0);
    ads.update(100);
    EXPECT_FALSE(ads.interstitialReady()) << "loading takes a while";
    // A full LOAD_MS after the previous update, so the wait is over even if it was counted from
    // that one.
    ads.update(100 + DemoAdService::LOAD_MS);
    ASSERT_TRUE(ads.interstitialReady());
    EXPECT_EQ(heard.names, Names{"received"});

    ads.showInterstitial();
    EXPECT_FALSE(ads.interstitialReady()) << "a shown interstitial is used up";
    EXPECT_EQ(heard.names, Names{"received"}) << "presented comes with the next frame";
    ads.update(2000);
    EXPECT_EQ(heard.names, (Names{"received", "presented"}));

    ads.draw(renderer, W, H);  // the picture is missing: a plain panel stands in
    EXPECT_NE(pixel(W / 2, H / 2), GAME);
    EXPECT_TRUE(ads.handlePointerDown(W / 2, H / 2));  // on the picture
    EXPECT_TRUE(ads.handlePointerDown(2, H - 2)) << "the backdrop takes presses too";
    EXPECT_TRUE(ads.interstitialOnScreen());
    // Both presses were taken, but only the one on the picture counts as leaving the application,
    // and neither closes the ad.
    EXPECT_EQ(heard.names, (Names{"received", "presented", "leftApplication"}));

    SDL_Point close = centreOf(DemoAdService::closeButtonArea(W, H));
    EXPECT_TRUE(ads.handlePointerDown(close.x, close.y));
    EXPECT_FALSE(ads.interstitialOnScreen());
    // Unlike presented, dismissed is heard during the press itself, with no update in between.
    EXPECT_EQ(heard.names, (Names{"received", "presented", "leftApplication", "dismissed"}));
    EXPECT_FALSE(ads.handlePointerDown(close.x, close.y)) << "the game gets presses again";
}

TEST_F(DemoAds, TheInterstitialCoversTheFrameWithItsPictureAndCloseButton) {
    DemoAdService ads({redPicture()});
    double now = 0;
    loadAndShow(ads, now);
    ads.draw(renderer, W, H);
    EXPECT_EQ(pixel(W / 2, H / 2), RED);
    // Opposite corners lie outside the close button and the picture's middle, so they show that
    // the whole frame is covered.
    EXPECT_NE(pixel(2, 2), GAME);
    EXPECT_NE(pixel(W - 2, H - 2), GAME);
    SDL_Point close = centreOf(DemoAdService::closeButtonArea(W, H));
    EXPECT_EQ(pixel(close.x, close.y), 0xffffffffu) << "the X crosses where a press closes it";
}

TEST_F(DemoAds, TheBannerCoversOnlyTheBottomStripAndTakesItsPresses) {
    DemoAdService ads({redPicture()});
    ads.showBanner();
    ads.draw(renderer, W, H);
    SDL_Rect strip = DemoAdService::bannerArea(W, H);
    EXPECT_EQ(strip.y + strip.h, H);
    EXPECT_EQ(strip.w, W);
    EXPECT_EQ(pixel(W / 2, strip.y + strip.h / 2), RED);
    // The row just above the strip is the last one that belongs to the game, for drawing here and
    // for presses below.
    EXPECT_EQ(pixel(W / 2, strip.y - 1), GAME);
    EXPECT_TRUE(ads.handlePointerDown(W / 2, strip.y + 1));
    EXPECT_FALSE(ads.handlePointerDown(W / 2, strip.y - 1));

    ads.hideBanner();
    // The ads draw on top of what is there, so without a fresh green frame the banner's old pixels
    // would remain.
    drawGame();
    ads.draw(renderer, W, H);
    EXPECT_EQ(pixel(W / 2, strip.y + strip.h / 2), GAME);
    EXPECT_FALSE(ads.handlePointerDown(W / 2, strip.y + 1));
}

TEST_F(DemoAds, DisposeStopsEverything) {
    DemoAdService ads({redPicture()});
    Heard heard(ads);
    double now = 0;
    loadAndShow(ads, now);
    ads.showBanner();
    ads.draw(renderer, W, H);
    // At this point one interstitial is on screen, another is loading and the banner is up, so
    // dispose has all three to stop.
    ads.cacheInterstitial();
    ads.dispose();
    for (int i = 0; i < 30; ++i) ads.update(now += 100);
    ads.showBanner();
    drawGame();
    ads.draw(renderer, W, H);
    EXPECT_EQ(pixel(W / 2, H / 2), GAME);
    EXPECT_EQ(pixel(W / 2, H - 2), GAME);
    EXPECT_FALSE(ads.interstitialReady());
    // No second received from the pending load, and no dismissed for the ad that dispose took
    // down.
    EXPECT_EQ(heard.names, (Names{"received", "presented"}));
}

}  // namespace
}  // namespace fw
