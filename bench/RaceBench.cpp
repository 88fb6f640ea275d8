// The cost of a race: one tick beside the bare physics step of the same world, a race start,
// and drawing one race frame with the software renderer.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/shared/SimRunner.h"
#include "code/Bike.h"
#include "code/Main.h"
#include "platform/sdl/SdlRenderer.h"

namespace {

std::unique_ptr<fw::SimRunner> raceOn(int level) {
    fw::SimOptions o;
    o.dataDir = std::filesystem::temp_directory_path() / "fw-bench";
    // The twelfth level lies behind the online gate.
    o.cannedFeed = fw::EMPTY_FEED;
    auto runner = std::make_unique<fw::SimRunner>(o);
    for (int i = 0; i < 210; ++i) runner->frame();
    runner->game().playGame(level, false);
    // Let the bike settle and start riding, as a player would.
    runner->game().shared().controls.isUp = true;
    for (int i = 0; i < 45; ++i) runner->frame();
    return runner;
}

using Clock = std::chrono::steady_clock;

// A race that is decided (the bike finished or crashed) starts again outside the measured
// time, so both measurements see only riding ticks.
void keepRiding(fw::Main& game, double level) {
    const fw::MainShared& s = game.shared();
    if (game.raceRunning() && !s.raceFlags.gameOver && !s.raceFlags.levelPass) return;
    game.resetLevel();
    game.initiateGame(level, false);
    game.shared().controls.isUp = true;
}

void BM_RaceTick(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    auto runner = raceOn(level);
    fw::Main& game = runner->game();
    for (auto _ : state) {
        auto t0 = Clock::now();
        game.Update();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        keepRiding(game, level);
    }
}

// The same riding world, stepped bare: the controls are applied outside the measured time so
// that the bike rides exactly as it does in the tick above.
void BM_BarePhysicsStep(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    auto runner = raceOn(level);
    fw::Main& game = runner->game();
    fw::MainShared& s = game.shared();
    for (auto _ : state) {
        if (!s.raceFlags.gameOver && !s.raceFlags.levelPass)
            s.race.masina->getKeys(true, false, false, false, false, false, true);
        auto t0 = Clock::now();
        game.world()->step(game.settings.timeStep, 8, 3);
        game.world()->clearForces();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        keepRiding(game, level);
    }
}

void BM_RaceStart(benchmark::State& state) {
    auto runner = raceOn(static_cast<int>(state.range(0)));
    fw::Main& game = runner->game();
    const double level = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        game.resetLevel();
        state.ResumeTiming();
        game.initiateGame(level, false);
    }
}

void BM_DrawRaceFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    auto runner = raceOn(1);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        fw::SdlRenderer draw(renderer, fw::defaultAssetsDir());
        draw.draw(runner->session().stage, w, h, 1.0);  // rasterise the art once
        for (auto _ : state) {
            runner->frame();
            draw.draw(runner->session().stage, w, h, 0.5);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace

BENCHMARK(BM_RaceTick)->Arg(1)->Arg(12)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePhysicsStep)->Arg(1)->Arg(12)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaceStart)->Arg(1)->Arg(12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawRaceFrame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
