#pragma once
// One headless game that rides a level again and again from its start: every ride restarts the
// race and replays the held keys through the runner's own key command, so whatever it finds
// replays tick for tick in a script.

#include <filesystem>
#include <memory>
#include <string>

#include "tools/ridesearch/RideActions.h"

namespace fw {
class SimRunner;
}

namespace fw::ridesearch {

enum class RideStatus { Running, Won, Lost };

/// How a ride went, read after its last tick.
struct RideOutcome {
    RideStatus status = RideStatus::Running;
    int ticks = 0;         ///< race ticks run (through the hand-off for a decided race)
    int finishTick = -1;   ///< race tick the chassis entered the finish gate, or -1
    int handOffTick = -1;  ///< race tick the results took over, or -1
    bool crashAfterFinish = false;  ///< the rider came off between the finish and the hand-off
    double x = 0, y = 0, angle = 0;  ///< chassis, world units and radians, after the last tick
    double vx = 0, vy = 0, spin = 0;
    double maxX = 0;       ///< furthest chassis x during the ride
    double gameTime = 0;   ///< the race clock in ms after the last tick
};

class RaceProbe {
public:
    /// A fresh game with its own progress folder, run to the title.
    RaceProbe(int level, const std::filesystem::path& assetsDir, const std::filesystem::path& dataDir);
    ~RaceProbe();
    RaceProbe(const RaceProbe&) = delete;
    RaceProbe& operator=(const RaceProbe&) = delete;

    /// Starts the level afresh and rides it. A crash ends the ride at once (Lost); a finish runs
    /// on to the hand-off and is Won only if the results say so; a ride that decides nothing
    /// stops after its last tick (Running).
    RideOutcome ride(const Ride& ride);

    /// Race ticks simulated so far, over every ride.
    long long ticksRun() const { return m_ticksRun; }

private:
    void startRace();
    void setKeys(std::uint8_t keys);
    bool frame();  ///< one tick; false once the race has been decided

    int m_level;
    std::unique_ptr<SimRunner> m_runner;
    bool m_raced = false;
    std::uint8_t m_held = 0;
    long long m_ticksRun = 0;
};

}  // namespace fw::ridesearch
