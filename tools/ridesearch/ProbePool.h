#pragma once
// Several race probes, one per thread, that ride a batch of candidate rides side by side.

#include <filesystem>
#include <memory>
#include <vector>

#include "tools/ridesearch/RaceProbe.h"

namespace fw::ridesearch {

class ProbePool {
public:
    /// `threads` probes of `level`, each with its own progress folder under `dataRoot`.
    ProbePool(int level, int threads, const std::filesystem::path& assetsDir, const std::filesystem::path& dataRoot);

    /// Rides every ride of the batch; outcome i belongs to ride i.
    std::vector<RideOutcome> rideAll(const std::vector<Ride>& rides);
    /// Rides one ride on the first probe.
    RideOutcome rideOne(const Ride& ride) { return m_probes.front()->ride(ride); }

    long long ticksRun() const;
    long long ridesRun() const { return m_ridesRun; }

private:
    std::vector<std::unique_ptr<RaceProbe>> m_probes;
    long long m_ridesRun = 0;
};

}  // namespace fw::ridesearch
