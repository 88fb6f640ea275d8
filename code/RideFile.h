#pragma once
// A ride kept as what the rider pressed: the control flags of every unfrozen race tick from the
// start to the hand-off to the results, run-length coded, with what the outcome depends on (the
// physics version, the level and a hash of what its race is built from) and the outcome itself.
// The simulation is the same in every build, so riding the flags again gives the same race.
// The stored form is documented in docs/ride-format.md.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

/// Raised whenever a change to the bike, the physics step, the maths or the contact rules can
/// move a ride. The RideFingerprints test holds the recorded rides to it.
inline constexpr std::uint16_t PHYSICS_VERSION = 1;

/// SHA-256 of what a level's race is built from (code/LevelHash.h).
using LevelHash = std::array<std::uint8_t, 32>;

/// One tick's control flags as bits.
namespace rideflags {
inline constexpr std::uint8_t UP = 1, DOWN = 2, LEFT = 4, RIGHT = 8, SPACE = 16, CONTROL = 32;
inline constexpr std::uint8_t ALL = 63;
}  // namespace rideflags

/// `ticks` ticks in a row with the same flags.
struct RideRun {
    std::uint8_t flags = 0;
    std::uint32_t ticks = 0;
    bool operator==(const RideRun&) const = default;
};

enum class RideResult : std::uint8_t { Lost = 0, Win = 1 };

struct Ride {
    /// The ticks of the longest ride kept: ten minutes.
    static constexpr std::uint32_t MAX_TICKS = 10 * 60 * 30;
    static constexpr double TICK_MS = 1000.0 / 30;

    std::uint16_t physicsVersion = PHYSICS_VERSION;
    int level = 0;
    LevelHash levelHash{};
    RideResult result = RideResult::Lost;
    /// Ticks from the start through the hand-off: the sum of the runs' ticks.
    std::uint32_t ticks = 0;
    /// No run is empty and no two neighbours hold the same flags.
    std::vector<RideRun> runs;

    /// The time the ride is worth: ticks times the tick length, rounded down to the millisecond.
    std::int64_t timeMs() const { return static_cast<std::int64_t>(ticks) * 1000 / 30; }
    /// Appends one tick's flags, lengthening the last run when they are the same.
    void addTick(std::uint8_t flags);
    /// The flags of tick `index` (from 0) by walking the runs; RidePlayer reads them in order.
    /// An index past the last tick is a caller's mistake: no keys (0), and an assertion in debug.
    std::uint8_t flagsAt(std::uint32_t index) const;
    bool operator==(const Ride&) const = default;
};

/// The stored form (docs/ride-format.md).
std::string encodeRide(const Ride& ride);

/// Why a ride file was refused: the first rule it broke.
enum class RideProblem {
    None,
    Truncated,         ///< the bytes end inside the header or inside a run
    BadMagic,          ///< not a ride file at all
    BadFormatVersion,  ///< a format this game does not read
    OtherPhysics,      ///< recorded with another physics version: kept, but not ridden
    UnknownLevel,      ///< a level number the game does not have
    OtherLevel,        ///< not the level the caller asked for
    OtherLevelHash,    ///< the level it was ridden on is not the level this game builds
    BadResult,         ///< the result byte is neither lost nor win
    TooLong,           ///< more ticks than ten minutes, or none
    BadRunCount,       ///< the run count is 0 or more than the ticks
    BadFlags,          ///< a run holds flags outside the six the game has
    BadRun,            ///< a run of no ticks, an overlong length, or the same flags as the run before
    RunOverflow,       ///< the runs hold more ticks than the header says
    CountMismatch,     ///< the runs hold fewer ticks than the header says
    TrailingBytes,     ///< bytes after the last run
};

/// What the reader checks a ride against.
struct RideExpectations {
    std::uint16_t physicsVersion = PHYSICS_VERSION;
    /// The game's levels are 1 to `levels`.
    int levels = 20;
    /// When set, the ride must be of this level.
    std::optional<int> level;
    /// The hash of each level (index 0 is level 1); a level without one is not checked.
    std::vector<LevelHash> levelHashes;
};

struct RideReading {
    std::optional<Ride> ride;
    RideProblem problem = RideProblem::None;
    /// One line naming what was wrong, with the values ("the level hash is not that of level 3
    /// as this game builds it"); "" when read.
    std::string reason;
    /// The header as far as it could be read, for the screens: its physics version and level.
    std::uint16_t physicsVersion = 0;
    int level = 0;
};

/// Reads a stored ride, never trusting it: every rule of docs/ride-format.md is checked, nothing
/// is read past the end, and nothing is allocated beyond what the bytes hold.
RideReading readRide(std::string_view bytes, const RideExpectations& expect);

/// Plays a ride's flags out in order, one tick at a time.
class RidePlayer {
public:
    explicit RidePlayer(const Ride& ride) : m_ride(&ride) {}
    /// The flags of the next tick, or nullopt past the last.
    std::optional<std::uint8_t> next();
    std::uint32_t played() const { return m_played; }

private:
    const Ride* m_ride;
    std::size_t m_run = 0;
    std::uint32_t m_inRun = 0;
    std::uint32_t m_played = 0;
};

}  // namespace fw
