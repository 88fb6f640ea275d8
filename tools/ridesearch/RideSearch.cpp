#include "tools/ridesearch/RideSearch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <sstream>
#include <unordered_map>

namespace fw::ridesearch {

namespace {

struct Prefix {
    std::vector<std::uint8_t> steps;
    RideOutcome outcome;
    double score = 0;
};

// Ranks a prefix that is still racing: distance along the level, less a penalty once the
// chassis turns past the vertical (a bike on its back rarely recovers), less a small charge
// per key change so that, between equals, the ride that holds its keys wins.
double rankOf(const Prefix& p, double changePenalty) {
    const RideOutcome& o = p.outcome;
    double tilt = std::fabs(std::remainder(o.angle, 2 * M_PI));
    double flipPenalty = tilt > M_PI / 2 ? 3.0 * (tilt - M_PI / 2) / (M_PI / 2) : 0.0;
    int changes = 0;
    for (std::size_t i = 1; i < p.steps.size(); ++i) changes += p.steps[i] != p.steps[i - 1];
    return o.x - flipPenalty - changePenalty * changes;
}

// Prefixes that end in nearly the same state are one prefix as far as the future goes; only
// the best of them keeps its place in the beam.
std::int64_t stateBin(const RideOutcome& o) {
    auto q = [](double v, double step) { return static_cast<std::int64_t>(std::floor(v / step)) & 0x3ff; };
    return q(o.x, 0.25) | q(o.y, 0.25) << 10 | q(std::remainder(o.angle, 2 * M_PI), 0.2) << 20 |
           q(o.vx, 1.0) << 30 | q(o.vy, 1.0) << 40 | q(o.spin, 1.0) << 50;
}

// A finish the rider stays on the bike through beats one he falls off after; then the earlier.
bool betterFinish(const RideOutcome& a, const RideOutcome& b) {
    if (a.crashAfterFinish != b.crashAfterFinish) return !a.crashAfterFinish;
    return a.finishTick < b.finishTick;
}

}  // namespace

SearchReport searchRide(ProbePool& pool, const SearchSettings& settings) {
    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - began).count(); };
    auto log = [&](const std::string& line) {
        if (settings.log) settings.log(line);
    };
    std::mt19937_64 random(settings.seed);

    SearchReport report;
    const int K = settings.stepTicks;
    const int maxDepth = static_cast<int>(settings.maxRaceSeconds * 30 / K);
    // Decisions without real progress (about nine seconds) before the beam counts as stalled.
    const int stallSteps = std::max(10, 270 / K);

    Prefix root;
    root.outcome = pool.rideOne({});
    std::vector<std::vector<Prefix>> history{{root}};
    std::vector<double> bestXAt{root.outcome.x};

    int width = settings.beamWidth;
    int retries = 0;          // consecutive collapses around the same place
    int troubleDepth = -1;    // where the last collapse happened
    double noise = 0;

    int depth = 0;
    while (depth < maxDepth) {
        if (elapsed() > settings.budgetSeconds) {
            log("budget spent");
            break;
        }
        const std::vector<Prefix>& beam = history[depth];
        std::vector<Prefix> children;
        std::vector<Ride> rides;
        for (const Prefix& parent : beam)
            for (std::uint8_t a = 0; a < RIDE_ACTIONS.size(); ++a) {
                Prefix child;
                child.steps = parent.steps;
                child.steps.push_back(a);
                rides.push_back(rideFromSteps(child.steps, K));
                children.push_back(std::move(child));
            }
        std::vector<RideOutcome> outcomes = pool.rideAll(rides);

        const Prefix* winner = nullptr;
        std::vector<Prefix> alive;
        for (std::size_t i = 0; i < children.size(); ++i) {
            children[i].outcome = outcomes[i];
            report.furthestX = std::max(report.furthestX, outcomes[i].maxX);
            if (outcomes[i].status == RideStatus::Won) {
                if (!winner || betterFinish(outcomes[i], winner->outcome)) winner = &children[i];
            } else if (outcomes[i].status == RideStatus::Running) {
                alive.push_back(children[i]);
            }
        }
        report.furthestDepth = std::max(report.furthestDepth, depth + 1);
        if (winner) {
            report.found = true;
            report.ride = rideFromSteps(winner->steps, K);
            report.outcome = winner->outcome;
            break;
        }

        for (Prefix& p : alive)
            p.score = rankOf(p, settings.changePenalty) + (noise > 0 ? std::uniform_real_distribution<double>(0, noise)(random) : 0.0);
        std::unordered_map<std::int64_t, std::size_t> bestInBin;
        std::vector<Prefix> distinct;
        for (Prefix& p : alive) {
            auto [it, fresh] = bestInBin.try_emplace(stateBin(p.outcome), distinct.size());
            if (fresh) distinct.push_back(std::move(p));
            else if (p.score > distinct[it->second].score) distinct[it->second] = std::move(p);
        }
        std::sort(distinct.begin(), distinct.end(), [](const Prefix& a, const Prefix& b) { return a.score > b.score; });
        if (static_cast<int>(distinct.size()) > width) distinct.resize(width);

        double bestX = -1e9;
        for (const Prefix& p : distinct) bestX = std::max(bestX, p.outcome.x);
        const bool stalled = depth + 1 > stallSteps && bestX < bestXAt[depth + 1 - stallSteps] + 1.0;

        if (distinct.empty() || stalled) {
            // Every prefix crashed or none gets anywhere: step back further and widen the beam
            // more the more often this spot has beaten it.
            ++report.collapses;
            retries = (troubleDepth >= 0 && std::abs(depth - troubleDepth) < 40) ? retries + 1 : 1;
            troubleDepth = std::max(troubleDepth, depth);
            width = std::min(settings.maxBeamWidth, settings.beamWidth << std::min(retries, 8));
            noise = 0.4 * retries;
            const int back = std::min(depth, (stalled ? stallSteps : 0) + 5 * retries);
            std::ostringstream line;
            line << (stalled ? "stalled" : "all crashed") << " at step " << depth + 1 << " (x " << report.furthestX
                 << "): back " << back << " steps, beam " << width;
            log(line.str());
            if (retries > 12) {
                log("giving up");
                break;
            }
            depth -= back;
            history.resize(depth + 1);
            bestXAt.resize(depth + 1);
            continue;
        }

        report.widestBeam = std::max(report.widestBeam, static_cast<int>(distinct.size()));
        history.push_back(std::move(distinct));
        bestXAt.push_back(bestX);
        ++depth;
        // Past the trouble spot the beam goes back to its usual width.
        if (retries > 0 && depth > troubleDepth + 40) {
            retries = 0;
            width = settings.beamWidth;
            noise = 0;
        }
        if (depth % 25 == 0) {
            std::ostringstream line;
            line << "step " << depth << " (" << depth * K / 30.0 << " s): best x " << bestX << ", beam "
                 << history.back().size() << ", " << elapsed() << " s";
            log(line.str());
        }
    }
    report.rides = pool.ridesRun();
    report.ticks = pool.ticksRun();
    report.seconds = elapsed();
    return report;
}

Ride smoothRide(ProbePool& pool, const Ride& ride, RideOutcome& outcome, int slackTicks) {
    Ride current = mergeSegments(ride);
    const int limit = outcome.finishTick + slackTicks;
    const bool mustStayOn = !outcome.crashAfterFinish;
    for (;;) {
        // Every segment as either neighbour's move, ridden side by side; the shortest segment
        // that can go, goes.
        std::vector<Ride> trials;
        std::vector<int> lengths;
        for (std::size_t i = 0; i < current.size(); ++i)
            for (std::size_t n : {i - 1, i + 1}) {
                if (n >= current.size()) continue;  // i - 1 wraps for the first segment
                Ride t = current;
                t[i].action = current[n].action;
                trials.push_back(mergeSegments(t));
                lengths.push_back(current[i].ticks);
            }
        std::vector<RideOutcome> results = pool.rideAll(trials);
        int best = -1;
        for (std::size_t t = 0; t < trials.size(); ++t) {
            const RideOutcome& r = results[t];
            if (r.status != RideStatus::Won || r.finishTick > limit || (mustStayOn && r.crashAfterFinish)) continue;
            if (best < 0 || lengths[t] < lengths[best] ||
                (lengths[t] == lengths[best] && r.finishTick < results[best].finishTick))
                best = static_cast<int>(t);
        }
        if (best < 0) return current;
        current = trials[best];
        outcome = results[best];
    }
}

}  // namespace fw::ridesearch
