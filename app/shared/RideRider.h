#pragma once
// A game of its own, headless and keeping nothing on disk, that rides rides again without
// drawing: a tick at a time for a ghost (spread over the frames of the race it rides beside),
// or a whole ride at once to check it. It plays a ride exactly as watching it in the game does,
// so what it rides is what the player saw.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "code/Ghost.h"
#include "code/RideFile.h"

namespace fw {

class Main;
class SimRunner;

/// How a ride rode when it was ridden again.
struct RideCheck {
    /// It handed off to the results at its last tick with the result it carries.
    bool asRecorded = false;
    RideResult result = RideResult::Lost;
    std::uint32_t ticks = 0;
    std::int64_t timeMs = 0;
    std::uint64_t fingerprint = 0;
    /// What went otherwise, or "".
    std::string problem;
};

class RideRider {
public:
    /// A fresh game on `assetsDir`, run to its title with the online gate open.
    explicit RideRider(const std::filesystem::path& assetsDir);
    ~RideRider();
    RideRider(const RideRider&) = delete;
    RideRider& operator=(const RideRider&) = delete;

    /// Starts the ride's race afresh (whatever the rider rode before is dropped).
    void start(const Ride& ride);
    /// Rides the next tick; false once the ride has handed off or stopped.
    bool advance();
    /// The poses of the bike's shown parts after the last tick ridden.
    const GhostPoses& poses() const { return m_poses; }
    std::uint32_t ridden() const { return m_ridden; }

    /// Rides the whole ride and tells how it went.
    RideCheck check(const Ride& ride);

    /// The level hashes of the game's levels, index 0 level 1.
    const std::vector<LevelHash>& levelHashes() const;
    Main& game();

private:
    void takePoses();
    std::unique_ptr<SimRunner> m_runner;
    GhostPoses m_poses{};
    std::uint32_t m_ridden = 0;
    bool m_riding = false;
};

/// The shadows of a game: one rider, made at the first need and kept for the run, each ghost
/// riding its ride in it and each check riding a ride whole (a check passes when no rider can be
/// made, so nothing is thrown away for it).
RideShadows rideShadows(std::filesystem::path assetsDir);

}  // namespace fw
