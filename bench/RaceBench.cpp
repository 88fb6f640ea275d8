// The cost of a race: one tick beside the bare physics step of the same world, a race start,
// and drawing one race frame with the software renderer.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "bench/BenchSupport.h"
#include "code/Bike.h"

namespace {

using fw::bench::keepRiding;
using fw::bench::raceOn;
using Clock = std::chrono::steady_clock;

void raceTicks(benchmark::State& state, int level, fw::SimRunner& runner) {
    fw::Main& game = runner.game();
    for (auto _ : state) {
        auto t0 = Clock::now();
        game.Update();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        keepRiding(game, level);
    }
}

void BM_RaceTick(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    raceTicks(state, level, *raceOn(level));
}

// The same tick with the ghost of the best ride riding along: the ghost's line is the bike's own,
// so its parts are placed every tick of the race.
void BM_RaceTickWithGhost(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    auto runner = fw::bench::raceWithGhostOn(level);
    if (!runner->game().bestRides().ghost()) {
        state.SkipWithError("the throttle-held ride did not win: no ghost");
        return;
    }
    raceTicks(state, level, *runner);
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
            s.race.masina->getKeys({.keys = {.isUp = true}, .inAir = true});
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

// One frame of a race riding level 1, drawn and flushed onto the surface: the ticks and the art
// prepared between frames (8 ms of it, the most the desktop loop gives) stay outside the
// measured time, so this is the steady cost of a frame, to hold against the synthetic one
// (frostwheel_bench_reference BM_Frame). Art the preparing did not reach is rasterised by the
// draw and counted; BM_RideFrames measures whole frames as the desktop loop makes them.
/// The art in view and around it, once, as a player's first seconds of the race make it.
void prepareRaceArt(fw::SdlRenderer& draw, fw::bench::SoftwareTarget& target, fw::Stage& stage, int w, int h) {
    draw.drawsOnto(target.surface);
    draw.draw(stage, w, h, 1.0);
    SDL_RenderFlush(target.renderer);
    draw.prefetch(stage, w, h, 5000.0);
}

void drawRaceFrames(benchmark::State& state, fw::SimRunner& runner) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    fw::Main& game = runner.game();
    fw::Stage& stage = runner.session().stage;
    fw::bench::SoftwareTarget target(w, h);
    if (!target.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    {
        fw::SdlRenderer draw(target.renderer, fw::defaultAssetsDir());
        prepareRaceArt(draw, target, stage, w, h);
        double copyMs = 0;
        for (auto _ : state) {
            runner.frame();
            keepRiding(game, 1);
            const double rasterBefore = draw.rasterMs();
            const Uint64 start = SDL_GetPerformanceCounter();
            draw.draw(stage, w, h, 0.5);
            SDL_RenderFlush(target.renderer);
            const double ms = fw::bench::msSince(start);
            state.SetIterationTime(ms / 1000.0);
            copyMs += ms - (draw.rasterMs() - rasterBefore);
            draw.prefetch(stage, w, h, 8.0);
        }
        state.counters["copy_ms"] = copyMs / static_cast<double>(state.iterations());
    }
}

constexpr int RIDE_FRAMES = 400;

// A race's start as the player sees it, at W x H: from the level select (drawn, its art ready)
// the race is built, ticks once and its first frame is drawn and flushed, the art of its view
// rasterised for it. Each start is with a renderer that has never shown the level.
void BM_RaceStartWithArt(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    auto runner = fw::bench::freshGame();
    for (int i = 0; i < 210; ++i) runner->frame();
    fw::Main& game = runner->game();
    fw::Stage& stage = runner->session().stage;
    fw::bench::SoftwareTarget target(w, h);
    if (!target.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (game.raceRunning()) game.resetLevel();
        game.selectLevel();
        runner->frame();
        auto draw = std::make_unique<fw::SdlRenderer>(target.renderer, fw::defaultAssetsDir());
        draw->drawsOnto(target.surface);
        draw->draw(stage, w, h, 1.0);
        SDL_RenderFlush(target.renderer);
        state.ResumeTiming();
        game.playGame(level, false);
        runner->frame();
        draw->draw(stage, w, h, 1.0);
        SDL_RenderFlush(target.renderer);
        state.PauseTiming();
        draw.reset();
        state.ResumeTiming();
    }
}

void BM_DrawRaceFrame(benchmark::State& state) { drawRaceFrames(state, *raceOn(1)); }

// The same frame with the translucent ghost of the best ride in view, beneath the bike.
void BM_DrawRaceFrameWithGhost(benchmark::State& state) {
    auto runner = fw::bench::raceWithGhostOn(1);
    if (!runner->game().bestRides().ghost()) {
        state.SkipWithError("the throttle-held ride did not win: no ghost");
        return;
    }
    drawRaceFrames(state, *runner);
}

// The ghost's share of a frame, measured within each frame: the same race state drawn with the
// ghost hidden and shown, back to back, in turns, so neither draw inherits warmer caches more
// often. Other work on the machine moves both halves alike, so the share is steadier
// than the ratio of two separate runs. Counters: `plain_ms`, `ghost_ms` and `ghost_share` (the
// extra cost of the ghost, as a fraction of the plain frame).
void BM_GhostShareOfFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    auto runner = fw::bench::raceWithGhostOn(1);
    fw::Main& game = runner->game();
    if (!game.bestRides().ghost()) {
        state.SkipWithError("the throttle-held ride did not win: no ghost");
        return;
    }
    fw::Stage& stage = runner->session().stage;
    fw::bench::SoftwareTarget target(w, h);
    if (!target.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    fw::SdlRenderer draw(target.renderer, fw::defaultAssetsDir());
    prepareRaceArt(draw, target, stage, w, h);
    double plainMs = 0, ghostMs = 0;
    long frameNo = 0;
    for (auto _ : state) {
        const bool ghostFirst = frameNo++ % 2 == 0;
        runner->frame();
        keepRiding(game, 1);
        // The bench's own switch: the game never hides its ghost but through the settings.
        auto& ghost = const_cast<fw::Clip&>(game.bestRides().ghost()->clip());
        // What a new tick brings to draw (texts, art coming into view) is drawn first, untimed:
        // both timed draws then copy the same picture.
        draw.draw(stage, w, h, 0.5);
        SDL_RenderFlush(target.renderer);
        double ms[2];
        for (int pass = 0; pass < 2; ++pass) {
            const bool shown = (pass == 0) == ghostFirst;
            ghost.setVisible(shown);
            const Uint64 start = SDL_GetPerformanceCounter();
            draw.draw(stage, w, h, 0.5);
            SDL_RenderFlush(target.renderer);
            ms[shown] = fw::bench::msSince(start);
        }
        ghost.setVisible(true);
        plainMs += ms[0];
        ghostMs += ms[1];
        state.SetIterationTime((ms[0] + ms[1]) / 1000.0);
        draw.prefetch(stage, w, h, 8.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plainMs / n;
    state.counters["ghost_ms"] = ghostMs / n;
    state.counters["ghost_share"] = ghostMs / plainMs - 1;
}

}  // namespace

BENCHMARK(BM_RaceTick)->Arg(1)->Arg(5)->Arg(12)->Arg(20)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaceTickWithGhost)->Arg(1)->Arg(12)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePhysicsStep)->Arg(1)->Arg(5)->Arg(12)->Arg(20)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaceStart)->Arg(1)->Arg(12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaceStartWithArt)
    ->Args({1, 1280, 720})
    ->Args({1, 1920, 1080})
    ->Args({12, 1920, 1080})
    ->Args({20, 1920, 1080})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawRaceFrame)->Args({1280, 720})->Args({1920, 1080})->Iterations(RIDE_FRAMES)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawRaceFrameWithGhost)->Args({1280, 720})->Args({1920, 1080})->Iterations(RIDE_FRAMES)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GhostShareOfFrame)->Args({1280, 720})->Args({1920, 1080})->Iterations(RIDE_FRAMES)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
