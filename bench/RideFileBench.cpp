// The cost of rides as files: recording a race's flags and its path beside the tick, and checking
// a kept ride by riding it again without drawing, beside the bare physics steps of the same ride.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/shared/RideFiles.h"
#include "app/shared/RideRider.h"
#include "bench/BenchSupport.h"
#include "code/Bike.h"
#include "code/Main.h"
#include "code/RideRecorder.h"
#include "code/custom_contact_listener.h"

namespace {

using Clock = std::chrono::steady_clock;

fw::Ride recordedRide(int level) {
    const auto file = fw::defaultAssetsDir().parent_path() / "tests" / "replays" / ("level" + std::to_string(level) + ".fwr");
    std::string problem;
    auto bytes = fw::readRideFile(file, problem);
    auto reading = bytes ? fw::readRide(*bytes, {}) : fw::RideReading{};
    if (!reading.ride) throw std::runtime_error("no recorded ride " + file.string() + ": " + problem + reading.reason);
    return *reading.ride;
}

// What a race tick adds for its ride: the tick's flags and the chassis's pose, over a ride's
// worth of ticks that change keys as often as the recorded rides do. Compare with BM_RaceTick.
void BM_RideRecording(benchmark::State& state) {
    const fw::Ride ride = recordedRide(11);  // the recorded ride that changes keys most often
    fw::RideRecorder recorder;
    double x = 1, y = 2, angle = 0.1;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        recorder.start(11, ride.levelHash);
        fw::RidePlayer flags(ride);
        while (auto f = flags.next()) {
            recorder.tick(*f);
            recorder.chassis(x += 0.01, y, angle);
        }
        recorder.finish(fw::RideResult::Win);
        benchmark::DoNotOptimize(recorder.fingerprint());
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    state.counters["ticks"] = ride.ticks;
    state.counters["ns_per_tick"] = seconds * 1e9 / (static_cast<double>(state.iterations()) * ride.ticks);
}

// A kept ride checked: ridden again in the rider's headless game, race start and hand-off
// included. bare_ms is the same ride's physics alone (the bike's control step and the world's
// step, tick for tick from the race's start); ratio is the check over it.
void BM_RideCheck(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const fw::Ride ride = recordedRide(level);
    fw::RideRider rider(fw::defaultAssetsDir());
    double checkSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const fw::RideCheck check = rider.check(ride);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        checkSeconds += s;
        if (!check.asRecorded) state.SkipWithError(check.problem.c_str());
    }
    // The bare steps, measured apart so the check above is timed alone.
    double bareSeconds = 0;
    const int bareRuns = 5;
    for (int run = 0; run < bareRuns; ++run) {
        rider.start(ride);
        fw::Main& game = rider.game();
        fw::MainShared& s = game.shared();
        fw::RidePlayer flags(ride);
        bool controlPress = false;
        while (auto f = flags.next()) {
            if (!game.raceRunning() || !s.race.masina) break;
            fw::ControlFlags keys;
            fw::setRideFlags(*f, keys, controlPress);
            const auto t0 = Clock::now();
            if (!s.raceFlags.gameOver && !s.raceFlags.levelPass)
                s.race.masina->getKeys({keys, controlPress, game.contactListener()->isInAir()});
            game.world()->step(game.settings.timeStep, 8, 3);
            game.world()->clearForces();
            bareSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        }
    }
    const double checkMs = checkSeconds * 1000 / static_cast<double>(state.iterations());
    const double bareMs = bareSeconds * 1000 / bareRuns;
    state.counters["ticks"] = ride.ticks;
    state.counters["check_ms"] = checkMs;
    state.counters["bare_ms"] = bareMs;
    state.counters["ratio"] = checkMs / bareMs;
    // The same rate over a ride of twenty seconds (600 ticks).
    state.counters["ms_for_20s"] = checkMs * 600 / ride.ticks;
}

// Making the game a ghost rides in: once a run, at the first ghost.
void BM_RideRiderMade(benchmark::State& state) {
    for (auto _ : state) {
        fw::RideRider rider(fw::defaultAssetsDir());
        benchmark::DoNotOptimize(&rider);
    }
}

}  // namespace

BENCHMARK(BM_RideRiderMade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RideRecording)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RideCheck)->Arg(1)->Arg(5)->Arg(12)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond);
