#pragma once
// A stand-in advertising service for the desktop window, to see and try the game's advertising
// without an ad network: house promotions as a banner strip at the bottom and as full-screen
// interstitials that take a moment to "load". Drawn over the game's finished frame, in output
// pixels (not the game's letterboxed design space).

#include <SDL.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Ads.h"

namespace fw {

class DemoAdService : public AdService {
public:
    static constexpr double LOAD_MS = 1500;

    /// `pictureFiles`: the house promotions (PNG), read at the first draw that shows one.
    /// Interstitials show them in turn; the banner shows the first. A picture that cannot be
    /// read is drawn as a plain panel.
    explicit DemoAdService(std::vector<std::filesystem::path> pictureFiles);
    /// The house promotion pictures (assets/promo/pictures/*.png), in name order.
    static std::vector<std::filesystem::path> housePictures(const std::filesystem::path& assets);
    /// Textures still held are left to their renderer, which frees them when it is destroyed:
    /// the service may outlive the window without touching a freed renderer.
    ~DemoAdService() override = default;
    DemoAdService(const DemoAdService&) = delete;
    DemoAdService& operator=(const DemoAdService&) = delete;

    bool supported() const override { return true; }
    void setUnitIds(const std::string& bannerId, const std::string& interstitialId) override;
    /// Loading starts at the next update and takes LOAD_MS; asking again meanwhile does nothing.
    void cacheInterstitial() override;
    bool interstitialReady() const override { return m_load == Load::Ready; }
    /// Puts the loaded interstitial up and uses it up; does nothing when none is ready.
    void showInterstitial() override;
    void showBanner() override;
    void hideBanner() override;
    /// Frees the textures (call it while the renderer last drawn with exists) and stops
    /// everything; later requests are ignored.
    void dispose() override;

    /// Moves loading on and delivers `received` and `presented`. Call once a frame with the
    /// real time.
    void update(double nowMs);
    /// Draws the banner and the interstitial over the finished frame.
    void draw(SDL_Renderer* renderer, int outputW, int outputH);
    /// A press at output pixel (x, y), the space `draw` uses. True when the ad took it and the
    /// game must not see it: any press while the interstitial is up, and presses on the banner.
    /// The close button dismisses the interstitial; the picture emits `leftApplication`.
    bool handlePointerDown(int x, int y);

    bool bannerShown() const { return m_banner; }
    bool interstitialOnScreen() const { return m_onScreen; }
    /// Where the banner strip is drawn on an output of this size.
    static SDL_Rect bannerArea(int outputW, int outputH);
    /// Where the interstitial's close button is drawn; the whole square answers a press.
    static SDL_Rect closeButtonArea(int outputW, int outputH);

private:
    enum class Load { None, Asked, Loading, Ready };
    struct Picture {
        std::filesystem::path file;
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool tried = false;
    };
    void loadPictures();
    void freeTextures();
    SDL_Rect drawPicture(Picture* picture, const SDL_Rect& box, double scale);
    void drawBanner(int w, int h);
    void drawInterstitial(int w, int h);

    std::vector<Picture> m_pictures;
    SDL_Renderer* m_renderer = nullptr;  ///< the renderer the textures belong to
    std::string m_bannerId, m_interstitialId;
    Load m_load = Load::None;
    double m_loadStartMs = 0;
    bool m_banner = false;
    bool m_onScreen = false;
    bool m_presentDue = false;
    bool m_disposed = false;
    std::size_t m_shown = 0;  ///< the picture of the interstitial on screen
    std::size_t m_shows = 0;
    int m_outputW = 0, m_outputH = 0;  ///< the last draw's output, for hit tests
    SDL_Rect m_pictureArea{};
};

}  // namespace fw
