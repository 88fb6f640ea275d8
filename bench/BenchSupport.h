#pragma once
// What the benchmarks share: a game on the headless runner that is riding a level, a software
// renderer drawing onto a surface (as `shot` does), and the desktop loop's share of a frame
// for preparing art.

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/shared/SimRunner.h"
#include "code/Main.h"
#include "platform/sdl/SdlRenderer.h"

namespace fw::bench {

/// A fresh game at the title; the online gate is open, so every level starts. Its data folder
/// starts empty and, unless `ghosts`, the ghosts of the rides it wins stay off, so one measure
/// never rides against a ghost another left.
inline std::unique_ptr<SimRunner> freshGame(const std::string& folder = "fw-bench", bool ghosts = false) {
    SimOptions o;
    o.dataDir = std::filesystem::temp_directory_path() / folder;
    std::filesystem::remove_all(o.dataDir);
    o.cannedFeed = EMPTY_FEED;
    auto runner = std::make_unique<SimRunner>(o);
    runner->game().settingsRecord().setGhostsOn(ghosts);
    return runner;
}

/// A game riding `level`: the bike has settled and holds the throttle, as a player would.
inline std::unique_ptr<SimRunner> raceOn(int level) {
    auto runner = freshGame();
    for (int i = 0; i < 210; ++i) runner->frame();
    runner->game().playGame(level, false);
    runner->game().shared().controls.isUp = true;
    for (int i = 0; i < 45; ++i) runner->frame();
    return runner;
}

/// A game riding `level` beside the ghost of its own throttle-held ride: that ride is won once
/// first (the bike holds the throttle from the start, as `raceOn` rides it), so the ghost rides
/// the same line, in view all the way. A level the throttle alone does not finish gets the ghost
/// of its recorded ride (tests/replays), which parts from the bike's line.
inline std::unique_ptr<SimRunner> raceWithGhostOn(int level) {
    auto runner = freshGame("fw-bench-ghost", true);
    for (int i = 0; i < 210; ++i) runner->frame();
    Main& game = runner->game();
    game.playGame(level, false);
    game.shared().controls.isUp = true;
    while (game.raceRunning()) runner->frame();
    if (!game.bestRides().times().best(level)) {
        std::ifstream ride(defaultAssetsDir().parent_path() / "tests" / "replays" / ("level" + std::to_string(level) + ".sim"));
        std::ostringstream ignored;
        runner->run(ride, ignored);
    }
    game.resetLevel();
    game.initiateGame(level, false);
    game.shared().controls.isUp = true;
    for (int i = 0; i < 45; ++i) runner->frame();
    return runner;
}

/// True while a race is on and not yet decided.
inline bool riding(Main& game) {
    const MainShared& s = game.shared();
    return game.raceRunning() && !s.raceFlags.gameOver && !s.raceFlags.levelPass;
}

/// A race that is decided (the bike finished or crashed) starts again, throttle held.
inline void keepRiding(Main& game, double level) {
    if (riding(game)) return;
    game.resetLevel();
    game.initiateGame(level, false);
    game.shared().controls.isUp = true;
}

/// SDL's software renderer onto a w x h surface of the format `shot` draws on.
struct SoftwareTarget {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SoftwareTarget(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    }
    ~SoftwareTarget() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;
};

/// The desktop loop's budget for preparing art after a frame that took `frameMs` so far:
/// what is left of 14 ms, at most 8 (platform/sdl/SdlHost.cpp).
inline double prefetchBudgetMs(double frameMs) { return std::min(8.0, 14.0 - frameMs); }

inline double msSince(Uint64 start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

constexpr double MB = 1024.0 * 1024.0;

}  // namespace fw::bench
