// Frostwheel in a browser: the game on SDL's canvas, one frame per animation frame, with the
// page's storage, lifecycle, back key, links and network (platform/web, web/page.js), and the
// page's rides: a ride file dropped on it or picked plays in the game, the kept best rides are
// offered for download.
// The page's address may ask for the demonstration ads ("?demo-ads") and a random seed ("?seed=N").

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/shared/GameSession.h"
#include "app/shared/RideFiles.h"
#include "code/BestTimes.h"
#include "code/LevelStore.h"
#include "platform/SettingsRecord.h"
#include "platform/core/JsonWriter.h"
#include "platform/sdl/DemoAdService.h"
#include "platform/sdl/sound/SdlSoundSystem.h"
#include "platform/web/FetchHttpClient.h"
#include "platform/web/WebHost.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebStorage.h"

extern "C" {
double fw_js_device_pixel_ratio();
int fw_js_page_asks(const char* option);
double fw_js_page_number(const char* option);
void fw_js_started();
void fw_js_between_races(int between);
}

namespace {

constexpr const char* DATA_FOLDER = "/data";


// The page's lifecycle is the page's own (web/page.js says when it is shown, focused and
// landscape), so SDL's copies of those events, which arrive only at the next animation frame,
// are dropped.
int dropLifecycleEvents(void*, SDL_Event* e) {
    if (e->type != SDL_WINDOWEVENT) return 1;
    switch (e->window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED: return 0;
        default: return 1;
    }
}

struct WebGame {
    std::unique_ptr<fw::WebHost> host;
    fw::SdlSoundSystem* sound = nullptr;
    fw::FetchHttpClient http;
    fw::NoAdService noAds;
    std::unique_ptr<fw::DemoAdService> demoAds;
    std::unique_ptr<fw::GameSession> session;
    bool ended = false;
    /// What the page was last told: the game is between races.
    bool betweenRaces = false;
    /// A ride file given while the game was in the background (a file dropped on a page without
    /// the focus, a picker's dialog): it plays once the game is active again.
    std::optional<std::string> pendingRide;
};

WebGame* g_game = nullptr;

/// The game root once its title has been reached (the records are read), else nullptr.
fw::Main* titledGame() {
    if (!g_game || g_game->ended || !g_game->session || !g_game->session->game) return nullptr;
    fw::Main& game = *g_game->session->game;
    return game.rootFrame() == 3 ? &game : nullptr;
}

/// The page offers its rides only between races (a replay is a race), from the title on: its
/// control then covers nothing the player is racing with.
void tellBetweenRaces() {
    const fw::Main* game = titledGame();
    const bool between = game && !game->raceRunning();
    if (between == g_game->betweenRaces) return;
    g_game->betweenRaces = between;
    fw_js_between_races(between ? 1 : 0);
}

void frame() {
    WebGame& g = *g_game;
    g.host->runFrame(g.session->stage, g.session->tweens, [&] {
        g.sound->pump();
        g.http.pump();
        g.http.deliver();
        if (g.demoAds) g.demoAds->update(g.host->nowMs());
    });
    if (g.host->quitRequested() && !g.ended) {
        // A page cannot close its tab: the game stops, and the page says so and goes back.
        g.ended = true;
        g.sound->stopAll();
        emscripten_cancel_main_loop();
        fw::web::pageEnded();
    }
    if (g.pendingRide) {
        fw::Main* game = titledGame();
        if (game && game->lifecycle.stageFocus) {
            if (std::string refused = game->watchRideFile(*g.pendingRide); !refused.empty())
                std::cerr << "frostwheel: ride not played: " << refused << '\n';
            g.pendingRide.reset();
        }
    }
    tellBetweenRaces();
}

void startGame(bool storageLoaded) {
    WebGame& g = *g_game;
    const std::filesystem::path assets = fw::defaultAssetsDir();
    auto makeSound = [&](const fw::Catalog& catalog) {
        auto s = std::make_unique<fw::SdlSoundSystem>(catalog.sounds());
        g.sound = s.get();
        return s;
    };
    if (fw_js_page_asks("demo-ads")) {
        g.demoAds = std::make_unique<fw::DemoAdService>(fw::DemoAdService::housePictures(assets));
        g.host->setOverlay({[&](SDL_Renderer* r, int w, int h) { g.demoAds->draw(r, w, h); },
                            [&](int x, int y) { return g.demoAds->handlePointerDown(x, y); },
                            [&] {
                                return std::uint64_t(g.demoAds->bannerShown()) |
                                       std::uint64_t(g.demoAds->interstitialOnScreen()) << 1;
                            }});
    }
    fw::AdService& ads = g.demoAds ? static_cast<fw::AdService&>(*g.demoAds) : g.noAds;
    auto openStore = [](const std::filesystem::path& folder, const std::string& name) -> std::unique_ptr<fw::KeyValueStore> {
        auto file = std::make_unique<fw::FileKeyValueStore>(folder, name);
        // Each record's write-back says what it is, as the desktop's own write does.
        const std::string line = name == fw::SettingsRecord::NAME ? "frostwheel: cannot save settings to "
                                 : name == fw::BestTimes::NAME    ? "frostwheel: cannot save best times to "
                                                                  : "frostwheel: cannot save progress to ";
        return std::make_unique<fw::web::PersistedStore>(std::move(file), line);
    };
    auto openBlob = [](const std::filesystem::path& folder, const std::string& name) -> std::unique_ptr<fw::BlobStore> {
        return std::make_unique<fw::web::PersistedBlobStore>(std::make_unique<fw::FileBlobStore>(folder, name),
                                                             "frostwheel: cannot keep the best ride: ");
    };
    // The random seed (praise phrases, promotion order) is the clock's, unless the address names
    // one ("?seed=1"), as the runner's --seed does, so a page can be set beside a runner's shot.
    const double askedSeed = fw_js_page_number("seed");
    const std::uint64_t seed = askedSeed >= 0 ? static_cast<std::uint64_t>(askedSeed)
                                              : static_cast<std::uint64_t>(emscripten_get_now() * 1000);
    g.session = std::make_unique<fw::GameSession>(*g.host, *g.host, makeSound, g.http, ads, assets, DATA_FOLDER, seed,
                                                  storageLoaded ? openStore : fw::GameSession::StoreOpener{},
                                                  storageLoaded ? openBlob : fw::GameSession::BlobOpener{});
    // One page serves both kinds of phone: the device type is the browser's, android when it
    // does not say.
    const std::string kind = fw::web::phoneKind();
    g.session->shared.run.TYPE_DEVICE = kind == "ios" ? fw::RunConfig::iOS_DEVICE : fw::RunConfig::ANDROID_DEVICE;
    g.session->shared.run.touchDevice = fw::web::touchDevice();
    // The house feed comes from the page's own server.
    if (std::string folder = fw::web::pageFolderAddress(); !folder.empty())
        g.session->shared.run.promotion.feedServer = folder;
    if (!g.sound->available()) std::cerr << "frostwheel: no sound device; playing silently\n";
    g.session->start();
    fw_js_started();
    emscripten_set_main_loop(frame, 0, 0);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void fw_web_storage_ready(int ok) { fw::web::storageLoaded(ok != 0); }

EMSCRIPTEN_KEEPALIVE void fw_web_synced(int ok, const char* error) {
    fw::web::storageSynced(ok != 0, error ? error : "");
}

/// The page is shown, focused and landscape (1), or no longer all three (0).
EMSCRIPTEN_KEEPALIVE void fw_web_visibility(int active) {
    if (!g_game || !g_game->session || g_game->ended) return;
    fw::Stage& stage = g_game->session->stage;
    if (active) stage.activated.emit();
    else stage.deactivated.emit();
    g_game->host->requestRedraw();
}

/// The browser went online or offline.
EMSCRIPTEN_KEEPALIVE void fw_web_online(int) {
    if (!g_game || !g_game->session || g_game->ended) return;
    g_game->session->stage.networkChanged.emit();
}

/// The browser's back (the page's history entry was left): the game's back key.
EMSCRIPTEN_KEEPALIVE void fw_web_back() {
    if (!g_game || g_game->ended) return;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

/// A ride file the page was given (dropped on it or picked): played in the game. Returns "" when
/// it plays, else why not, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* fw_web_watch_ride(const unsigned char* bytes, int size) {
    static std::string refused;
    refused.clear();
    fw::Main* game = titledGame();
    if (!game) refused = "the game has not started yet";
    else if (size < 0 || static_cast<std::uintmax_t>(size) > fw::RIDE_FILE_LIMIT)
        refused = "the file is larger than any ride (" + std::to_string(size) + " bytes)";
    else if (!game->lifecycle.stageFocus && !game->raceRunning())
        g_game->pendingRide.emplace(reinterpret_cast<const char*>(bytes), std::size_t(size));
    else
        refused = game->watchRideFile(std::string_view(reinterpret_cast<const char*>(bytes), std::size_t(size)));
    return refused.c_str();
}

/// What the page offers and the tests read, as one JSON line: whether a ride is playing back, the
/// last race's ride (its result, ticks, time and the fingerprint of the chassis's path) and the
/// levels whose best ride is kept in the data folder. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* fw_web_ride_state() {
    static std::string line;
    fw::JsonWriter j;
    j.beginObject();
    const fw::Main* game = g_game && g_game->session ? g_game->session->game.get() : nullptr;
    j.field("replaying", game && game->replaying());
    j.key("lastRide");
    if (const auto* ride = game ? &game->bestRides().lastRide() : nullptr; ride && *ride) {
        j.beginObject();
        j.field("result", (*ride)->result == fw::RideResult::Win ? "win" : "lost");
        j.field("ticks", static_cast<double>((*ride)->ticks));
        j.field("timeMs", static_cast<double>((*ride)->timeMs()));
        j.field("fingerprint", fw::fingerprintText(game->bestRides().recorder().fingerprint()));
        j.endObject();
    } else {
        j.null();
    }
    j.key("keptRides").beginArray();
    if (game)
        for (int level = 1; level <= fw::LevelStore::LEVEL_COUNT; ++level)
            if (game->bestRides().keptRideState(level) != fw::KeptRideState::None) j.value(level);
    j.endArray();
    j.endObject();
    line = j.str();
    return line.c_str();
}

}  // extern "C"

int main() {
    // The browser's animation frames pace the drawing; SDL asking for a swap interval of its own
    // would change how they are timed.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    fw::web::linkRuntimeHelpers();
    try {
        g_game = new WebGame;
        // The layout follows the screen's landscape size in device pixels: the window is that
        // size in the page's own pixels, drawn at the device's.
        const fw::ScreenSize screen = fw::web::landscapeScreenPixels();
        const double ratio = std::max(1.0, fw_js_device_pixel_ratio());
        const fw::ScreenSize window{std::max(1, int(std::lround(screen.width / ratio))),
                                    std::max(1, int(std::lround(screen.height / ratio)))};
        g_game->host = std::make_unique<fw::WebHost>(window, fw::defaultAssetsDir(), fw::web::phoneKind());
        SDL_SetEventFilter(dropLifecycleEvents, nullptr);
        fw::web::mountPersistentFolder(DATA_FOLDER, [](bool ok) {
            try {
                startGame(ok);
            } catch (const std::exception& e) {
                std::cerr << "frostwheel: " << e.what() << '\n';
            }
        });
    } catch (const std::exception& e) {
        std::cerr << "frostwheel: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
