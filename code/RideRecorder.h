#pragma once
// The race of the moment recorded as a ride while it runs: the control flags of every unfrozen
// tick, whatever set them (keys, touch buttons, a controller, a ride played back), and a
// fingerprint of the chassis's path, so that riding the flags again can be shown to give the
// same race bit for bit.

#include <cstdint>
#include <optional>
#include <string>

#include "code/RaceShared.h"
#include "code/RideFile.h"

namespace fw {

/// FNV-1a over the bits of the numbers given, so how a build prints them does not matter.
struct PathFingerprint {
    std::uint64_t value = 1469598103934665603ull;
    void add(double v);
};

/// A fingerprint as the tools and the dumps print it: sixteen hex digits.
std::string fingerprintText(std::uint64_t fingerprint);

/// The six control flags of a tick as the ride's bits.
std::uint8_t rideFlagsOf(const ControlFlags& keys, bool controlPress);
/// ...and back.
void setRideFlags(std::uint8_t flags, ControlFlags& keys, bool& controlPress);

class RideRecorder {
public:
    /// A race start of `level`, whose race is built from what `hash` sums up.
    void start(int level, const LevelHash& hash);
    /// An unfrozen tick, before the bike reads its controls: the flags it reads.
    void tick(std::uint8_t flags);
    /// After the tick's physics step: the chassis's position (world units) and angle (radians).
    void chassis(double x, double y, double angle);
    /// The hand-off to the results: the ride is complete with its result. A ride longer than
    /// ten minutes is not kept (`ride` is then empty).
    void finish(RideResult result);

    /// The finished ride of the last race, or nullopt (still running, too long, never started).
    const std::optional<Ride>& ride() const { return m_finished; }
    std::uint64_t fingerprint() const { return m_path.value; }
    /// The ticks recorded so far in the race of the moment.
    std::uint32_t ticks() const { return m_ride.ticks; }
    bool recording() const { return m_recording; }

private:
    Ride m_ride;
    std::optional<Ride> m_finished;
    PathFingerprint m_path;
    bool m_recording = false;
    bool m_tooLong = false;
};

}  // namespace fw
