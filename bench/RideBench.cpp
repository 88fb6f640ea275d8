// Frames while riding, as the desktop loop makes them: the recorded finishing rides of
// tests/replays replayed on the headless runner, every tick shown twice (a 60 Hz display and
// 30 ticks a second), each display frame being the tick it brings, the draw, and the art
// prepared in what is left of the frame's 14 ms. The worst of those frames is what a player
// would feel as a stall. A second measure rides every level in one renderer and shows what its
// caches hold.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

namespace {

using namespace fw;

std::vector<std::string> rideScript(int level) {
    std::ifstream in(defaultAssetsDir().parent_path() / "tests" / "replays" / ("level" + std::to_string(level) + ".sim"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

/// The number of ticks of a `tick N` line, or -1 for any other command.
long ticksOf(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    long n = -1;
    if (in >> word && word == "tick" && in >> n) return n;
    return -1;
}

double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / bench::MB;
}

struct RideFrames {
    std::vector<double> riding;  ///< ms of each display frame while the race was undecided
    double first = 0;            ///< ms of the race's first frame (its start: the view's art is new)
    double rasterMs = 0;         ///< spent rasterising art after that frame, in draws and preparing alike
    std::size_t artShown = 0;    ///< the most bytes of art tiles one frame showed, menus included
};

/// Replays the recorded ride of `level` in `runner`'s game, drawing with `draw`; `framesPerTick`
/// display frames show each tick.
RideFrames ride(SimRunner& runner, int level, SdlRenderer& draw, SDL_Renderer* renderer, int w, int h,
                int framesPerTick) {
    RideFrames out;
    Main& game = runner.game();
    Stage& stage = runner.session().stage;
    std::ostringstream sink;
    bool started = false;
    for (const std::string& line : rideScript(level)) {
        const long ticks = ticksOf(line);
        if (ticks < 0) {
            // The player saw the menu before the race: the race's start is not the first draw.
            if (line.rfind("start", 0) == 0) {
                draw.draw(stage, w, h, 1.0);
                out.artShown = std::max(out.artShown, draw.artShownBytes());
            }
            runner.command(line, sink);
            continue;
        }
        for (long i = 0; i < ticks; ++i) {
            if (!game.raceRunning()) {
                runner.frame();  // the menus are not measured
                continue;
            }
            for (int f = 0; f < framesPerTick && game.raceRunning(); ++f) {
                const Uint64 start = SDL_GetPerformanceCounter();
                if (f == 0) runner.frame();
                if (!game.raceRunning()) break;
                draw.draw(stage, w, h, static_cast<double>(f) / framesPerTick);
                SDL_RenderFlush(renderer);
                out.artShown = std::max(out.artShown, draw.artShownBytes());
                draw.prefetch(stage, w, h, bench::prefetchBudgetMs(bench::msSince(start)));
                const double ms = bench::msSince(start);
                if (!started) {
                    out.first = ms;
                    out.rasterMs = -draw.rasterMs();
                    started = true;
                } else if (bench::riding(game)) {
                    out.riding.push_back(ms);
                }
            }
        }
    }
    out.rasterMs += draw.rasterMs();
    return out;
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

/// The recorded ride of `level` in a fresh game; with `ghost`, that ride is ridden first (not
/// measured) and then again beside its ghost, in the same renderer, as a player's second race.
RideFrames rideFresh(int level, SdlRenderer& draw, SDL_Renderer* renderer, int w, int h, bool ghost) {
    auto runner = bench::freshGame(ghost ? "fw-bench-ghost" : "fw-bench", ghost);
    const std::size_t firstShown = ghost ? ride(*runner, level, draw, renderer, w, h, 1).artShown : 0;
    RideFrames second = ride(*runner, level, draw, renderer, w, h, 2);
    second.artShown = std::max(second.artShown, firstShown);
    return second;
}

void rideFrames(benchmark::State& state, bool ghost) {
    const int level = static_cast<int>(state.range(0));
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    if (rideScript(level).empty()) {
        state.SkipWithError("no recorded ride");
        return;
    }
    RideFrames frames;
    SdlRenderer::CacheUse use;
    for (auto _ : state) {
        bench::SoftwareTarget target(w, h);
        if (!target.renderer) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        SdlRenderer draw(target.renderer, defaultAssetsDir());
        draw.drawsOnto(target.surface);
        frames = rideFresh(level, draw, target.renderer, w, h, ghost);
        use = draw.cacheUse();
        state.SetIterationTime(std::accumulate(frames.riding.begin(), frames.riding.end(), 0.0) / 1000.0);
    }
    const std::vector<double>& r = frames.riding;
    state.counters["frames"] = static_cast<double>(r.size());
    state.counters["worst_ms"] = r.empty() ? 0 : *std::max_element(r.begin(), r.end());
    state.counters["p99_ms"] = quantile(r, 0.99);
    state.counters["median_ms"] = quantile(r, 0.5);
    state.counters["over_33ms"] = static_cast<double>(std::count_if(r.begin(), r.end(), [](double ms) { return ms > 33; }));
    state.counters["start_ms"] = frames.first;
    state.counters["raster_ms"] = frames.rasterMs;
    state.counters["art_peak_MB"] = static_cast<double>(use.art.peak) / bench::MB;
    state.counters["art_budget_MB"] = static_cast<double>(use.art.budget) / bench::MB;
    state.counters["art_view_MB"] = static_cast<double>(frames.artShown) / bench::MB;
}

void BM_RideFrames(benchmark::State& state) { rideFrames(state, false); }
void BM_RideFramesWithGhost(benchmark::State& state) { rideFrames(state, true); }

// One renderer for rides of all twenty levels, twice over (about nine minutes of riding), as in a
// long session: each cache's peak against its budget, and the process's resident memory after
// each pass, which should not grow from the first pass to the second.
void BM_SessionCaches(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    SdlRenderer::CacheUse use;
    double afterFirst = 0, afterSecond = 0, worst = 0;
    for (auto _ : state) {
        bench::SoftwareTarget target(w, h);
        if (!target.renderer) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        SdlRenderer draw(target.renderer, defaultAssetsDir());
        draw.drawsOnto(target.surface);
        for (int pass = 0; pass < 2; ++pass) {
            for (int level = 1; level <= 20; ++level) {
                RideFrames frames = rideFresh(level, draw, target.renderer, w, h, false);
                for (double ms : frames.riding) worst = std::max(worst, ms);
            }
            (pass == 0 ? afterFirst : afterSecond) = residentMB();
        }
        use = draw.cacheUse();
    }
    auto mb = [](std::size_t bytes) { return static_cast<double>(bytes) / bench::MB; };
    state.counters["art_peak_MB"] = mb(use.art.peak);
    state.counters["art_budget_MB"] = mb(use.art.budget);
    state.counters["text_peak_MB"] = mb(use.text.peak);
    state.counters["text_budget_MB"] = mb(use.text.budget);
    state.counters["layers_peak_MB"] = mb(use.layers.peak);
    state.counters["layers_budget_MB"] = mb(use.layers.budget);
    state.counters["svg_MB"] = mb(use.svgSources);
    state.counters["fonts"] = static_cast<double>(use.fonts);
    state.counters["rss_pass1_MB"] = afterFirst;
    state.counters["rss_pass2_MB"] = afterSecond;
    state.counters["worst_ms"] = worst;
}

void rides(benchmark::internal::Benchmark* b) {
    for (int level : {1, 5, 12, 20})
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) b->Args({level, w, h});
}

}  // namespace

BENCHMARK(BM_RideFrames)->Apply(rides)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RideFramesWithGhost)->Apply(rides)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionCaches)->Args({1280, 720})->Args({1920, 1080})->Iterations(1)->Unit(benchmark::kSecond);
