/*
 * Spreads a batch of rides over probes that each have their own folder. Threads claim ride indices
 * from a shared atomic counter, and each thread keeps to one probe, the caller's taking the first.
 */
#include "tools/ridesearch/ProbePool.h"

#include <atomic>
#include <string>
#include <thread>

namespace fw::ridesearch {

ProbePool::ProbePool(int level, int threads, const std::filesystem::path& assetsDir,
                     const std::filesystem::path& dataRoot) {
    for (int i = 0; i < std::max(1, threads); ++i)
        m_probes.push_back(std::make_unique<RaceProbe>(level, assetsDir, dataRoot / ("probe" + std::to_string(i))));
}

std::vector<RideOutcome> ProbePool::rideAll(const std::vector<Ride>& rides) {
    std::vector<RideOutcome> outcomes(rides.size());
    std::atomic<std::size_t> next{0};
    auto work = [&](RaceProbe& probe) {
        // Each index is claimed once and the outcomes are sized beforehand, so no two threads
        // write the same slot and no lock is needed.
        for (std::size_t i = next++; i < rides.size(); i = next++) outcomes[i] = probe.ride(rides[i]);
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < m_probes.size(); ++t) threads.emplace_back(work, std::ref(*m_probes[t]));
    work(*m_probes.front());
    for (auto& t : threads) t.join();
    m_ridesRun += static_cast<long long>(rides.size());
    return outcomes;
}

long long ProbePool::ticksRun() const {
    long long n = 0;
    for (auto& p : m_probes) n += p->ticksRun();
    return n;
}

}  // namespace fw::ridesearch
