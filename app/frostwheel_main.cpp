// Frostwheel on the desktop: the game in a window, with the keyboard, the mouse as one finger,
// sound when a device is there, the promotion feed over HTTP and the network's changes from the
// operating system.
// Usage: frostwheel [--feed URL] [--demo-ads] [--record-links] [--ride FILE]

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/shared/GameSession.h"
#include "app/shared/RideFiles.h"
#include "platform/net/curl/CurlHttpClient.h"
#include "platform/sdl/DemoAdService.h"
#include "platform/sdl/NetworkWatcher.h"
#include "platform/sdl/SdlHost.h"
#include "platform/sdl/sound/SdlSoundSystem.h"

namespace {

struct DesktopOptions {
    std::string feedServer = FROSTWHEEL_FEED_SERVER;
    bool demoAds = false;
    bool recordLinks = false;
    std::string rideFile;
};

constexpr const char* USAGE =
    "usage: frostwheel [--feed URL] [--demo-ads] [--record-links] [--ride FILE]\n"
    "  --feed URL       the promotion feed's server (default " FROSTWHEEL_FEED_SERVER ")\n"
    "  --demo-ads       a demonstration ad service: a banner strip and house interstitials\n"
    "  --record-links   print the addresses the game would open instead of opening them\n"
    "  --ride FILE      plays a ride file back once the title is up, then goes on at the level select\n";

/// Returns false (after saying why) when the arguments cannot be used.
bool parse(int argc, char** argv, DesktopOptions& options, bool& help) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--feed" && i + 1 < argc) {
            options.feedServer = argv[++i];
            if (!fw::isWebAddress(options.feedServer)) {
                std::cerr << "frostwheel: --feed takes an http or https address\n";
                return false;
            }
        } else if (arg == "--ride" && i + 1 < argc) {
            options.rideFile = argv[++i];
        } else if (arg == "--demo-ads") {
            options.demoAds = true;
        } else if (arg == "--record-links") {
            options.recordLinks = true;
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else {
            std::cerr << "frostwheel: unknown argument '" << arg << "'\n" << USAGE;
            return false;
        }
    }
    while (options.feedServer.size() > 1 && options.feedServer.back() == '/') options.feedServer.pop_back();
    return true;
}


}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Art tiles come and go in pieces of a few megabytes. Always mapping those on their own (glibc
    // would otherwise raise its threshold after the first is freed and keep them in the heap)
    // hands each back to the system when it goes, so the game's memory follows what it holds.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    DesktopOptions options;
    bool help = false;
    if (!parse(argc, argv, options, help)) return 2;
    if (help) {
        std::cout << USAGE;
        return 0;
    }
    std::optional<std::string> ride;
    if (!options.rideFile.empty()) {
        std::string problem;
        ride = fw::readRideFile(options.rideFile, problem);
        if (!ride) {
            std::cerr << "frostwheel: " << problem << '\n';
            return 1;
        }
    }
    try {
        fw::SdlHost host({FROSTWHEEL_SCREEN_WIDTH, FROSTWHEEL_SCREEN_HEIGHT}, fw::defaultAssetsDir());
        host.setRecordLinksOnly(options.recordLinks);
        fw::SdlSoundSystem* sound = nullptr;
        auto makeSound = [&](const fw::Catalog& catalog) {
            auto s = std::make_unique<fw::SdlSoundSystem>(catalog.sounds());
            sound = s.get();
            return s;
        };
        fw::CurlHttpClient http;
        // There is no advertising SDK on the desktop: the service reports itself unsupported,
        // unless the demonstration is asked for.
        fw::NoAdService noAds;
        std::unique_ptr<fw::DemoAdService> demoAds;
        if (options.demoAds) {
            demoAds = std::make_unique<fw::DemoAdService>(fw::DemoAdService::housePictures(fw::defaultAssetsDir()));
            host.setOverlay({[&](SDL_Renderer* r, int w, int h) { demoAds->draw(r, w, h); },
                             [&](int x, int y) { return demoAds->handlePointerDown(x, y); },
                             // What it shows changes only as the banner or an interstitial comes and goes.
                             [&] {
                                 return std::uint64_t(demoAds->bannerShown()) |
                                        std::uint64_t(demoAds->interstitialOnScreen()) << 1;
                             }});
        }
        fw::AdService& ads = demoAds ? static_cast<fw::AdService&>(*demoAds) : noAds;
        fw::NetworkWatcher network;
        fw::GameSession session(host, host, makeSound, http, ads, fw::defaultAssetsDir(), fw::defaultDataFolder(),
                                static_cast<std::uint64_t>(SDL_GetPerformanceCounter()));
        session.shared.run.promotion.feedServer = options.feedServer;
        if (!sound->available()) std::cerr << "frostwheel: no sound device; playing silently\n";
        session.start();
        // Full screen as the player left it; F11 and Alt+Enter switch it and the choice is kept.
        fw::SettingsRecord& settings = session.game->settingsRecord();
        host.setFullScreen(settings.fullScreen());
        host.setFullScreenListener([&settings](bool on) { settings.setFullScreen(on); });
        host.run(session.stage, session.tweens, [&] {
            sound->pump();
            if (network.poll(host.nowMs())) session.stage.networkChanged.emit();
            http.pump();
            http.deliver();
            if (demoAds) demoAds->update(host.nowMs());
            session.pads->refresh();
            // A ride given on the command line plays once the title is up (the records are read)
            // and the window has the focus.
            if (ride && session.game->rootFrame() == 3 && session.game->lifecycle.stageFocus) {
                if (std::string refused = session.game->watchRideFile(*ride); !refused.empty())
                    std::cerr << "frostwheel: " << options.rideFile << ": " << refused << '\n';
                ride.reset();
            }
        });
        host.setFullScreenListener({});
        if (demoAds) demoAds->dispose();
        host.setOverlay({});
    } catch (const std::exception& e) {
        std::cerr << "frostwheel: " << e.what() << '\n';
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Frostwheel", e.what(), nullptr);
        return 1;
    }
    SDL_Quit();
    return 0;
}
