// The server's check of a submitted ride on one core: the file's bytes read and its inputs ridden
// again (server/RideChecks.h), beside the bare RideRider::check of the same rides already read.
// The server's check rate is what its checkers can take: submissions a second are at most the
// checkers times it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shared/RideFiles.h"
#include "app/shared/RideRider.h"
#include "bench/BenchSupport.h"
#include "server/RideChecks.h"

namespace {

using Clock = std::chrono::steady_clock;

struct RecordedRide {
    std::string bytes;
    fw::Ride ride;
};

/// The recorded winning rides of every level (tests/replays/levelN.fwr).
std::vector<RecordedRide> recordedRides() {
    std::vector<RecordedRide> rides;
    for (int level = 1; level <= 20; ++level) {
        const auto file =
            fw::defaultAssetsDir().parent_path() / "tests" / "replays" / ("level" + std::to_string(level) + ".fwr");
        std::string problem;
        auto bytes = fw::readRideFile(file, problem);
        auto reading = bytes ? fw::readRide(*bytes, {}) : fw::RideReading{};
        if (!reading.ride) throw std::runtime_error("no recorded ride " + file.string() + ": " + problem + reading.reason);
        rides.push_back({*bytes, *reading.ride});
    }
    return rides;
}

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Every recorded ride, checked by the server and by the bare rider in turns, ride by ride, so
// the machine's swings move both alike. Counters: `server_ms` and `bare_ms` (a ride's mean),
// `server_rides_per_s` (one core's check rate), `bare_rides_per_s`, and `ratio` (the server's
// rate over the bare rider's; 1 would be no cost of its own).
void BM_ServerCheckOverBare(benchmark::State& state) {
    const std::vector<RecordedRide> rides = recordedRides();
    fw::RideRider rider(fw::defaultAssetsDir());
    double serverSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        for (const RecordedRide& r : rides) {
            auto t0 = Clock::now();
            const fw::server::RideVerdict verdict = fw::server::checkRideFile(rider, r.bytes);
            serverSeconds += secondsSince(t0);
            if (!verdict.ok) state.SkipWithError(("the server refused a recorded ride: " + verdict.reason).c_str());
            t0 = Clock::now();
            const fw::RideCheck check = rider.check(r.ride);
            bareSeconds += secondsSince(t0);
            if (!check.asRecorded) state.SkipWithError(check.problem.c_str());
        }
    }
    const double checked = static_cast<double>(state.iterations() * rides.size());
    state.counters["server_ms"] = serverSeconds * 1000 / checked;
    state.counters["bare_ms"] = bareSeconds * 1000 / checked;
    state.counters["server_rides_per_s"] = checked / serverSeconds;
    state.counters["bare_rides_per_s"] = checked / bareSeconds;
    state.counters["ratio"] = bareSeconds / serverSeconds;
}

// One recorded ride's file checked by the server, for a level's own figure.
void BM_ServerCheck(benchmark::State& state) {
    const RecordedRide r = recordedRides()[static_cast<std::size_t>(state.range(0) - 1)];
    fw::RideRider rider(fw::defaultAssetsDir());
    for (auto _ : state) {
        const fw::server::RideVerdict verdict = fw::server::checkRideFile(rider, r.bytes);
        if (!verdict.ok) state.SkipWithError(verdict.reason.c_str());
    }
    state.counters["ticks"] = r.ride.ticks;
}

// The check on many cores at once in one process, each thread with a rider of its own:
// `rides_per_s` is the rate of all threads together. It stays well below the one-core rate times
// the threads, because the physics library's collision tests all write the same few global
// counters; that is why the server's checkers are processes (server/RiderPool.cpp), and the load
// run shows what they reach.
void BM_ServerCheckOnThreads(benchmark::State& state) {
    const std::vector<RecordedRide> rides = recordedRides();
    fw::RideRider rider(fw::defaultAssetsDir());
    std::int64_t checked = 0;
    for (auto _ : state) {
        for (const RecordedRide& r : rides) {
            const fw::server::RideVerdict verdict = fw::server::checkRideFile(rider, r.bytes);
            if (!verdict.ok) state.SkipWithError(verdict.reason.c_str());
            ++checked;
        }
    }
    state.counters["rides_per_s"] = benchmark::Counter(static_cast<double>(checked), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ServerCheckOnThreads)->Threads(1)->Threads(7)->Threads(14)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ServerCheckOverBare)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_ServerCheck)->Arg(1)->Arg(12)->Arg(20)->Unit(benchmark::kMillisecond);
