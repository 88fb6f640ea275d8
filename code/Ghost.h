#pragma once
// The ghost of a level's best ride: the drawn poses of the bike's visible parts at every race
// tick that was not frozen, kept compact beside the records, and a translucent copy of the bike
// that rides them again. The ghost is drawn only: it has no body, no contact and no sound.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Catalog.h"
#include "platform/display/Clip.h"

namespace fw {

/// One part's pose as the display sync placed its graphic: level pixels and degrees.
struct GhostPose {
    float x = 0, y = 0, rotation = 0;
};

/// A recorded ride: PARTS poses a tick, in the bike's display order (front wheel, rear wheel,
/// chassis, fork, swing arm, rider).
class GhostRide {
public:
    static constexpr std::size_t PARTS = 6;
    static constexpr std::size_t FRONT_WHEEL = 0, REAR_WHEEL = 1, CHASSIS = 2;
    /// Ten minutes of ticks: a longer ride keeps no ghost.
    static constexpr std::size_t MAX_TICKS = 10 * 60 * 30;
    using Tick = std::array<GhostPose, PARTS>;

    /// Appends one tick; past MAX_TICKS the ride is too long and drops what it held.
    void add(const Tick& tick);
    /// Makes room for `ticks` ticks, so that recording a race of that length allocates nothing.
    void reserve(std::size_t ticks) { m_ticks.reserve(ticks); }
    std::size_t ticks() const { return m_ticks.size(); }
    bool tooLong() const { return m_tooLong; }
    /// The poses of tick `index` (from 0); the last tick's past the end.
    const Tick& at(std::size_t index) const;

    /// The race time the ride finished in, in milliseconds; kept with the poses.
    double timeMs = 0;

    /// The stored form: a small header, then per tick and part x and y as 32-bit floats and the
    /// rotation as a 16-bit fraction of a turn, little-endian (60 bytes a tick).
    std::string encode() const;
    /// Reads the stored form; nullopt (and `problem` says why) when it is damaged.
    static std::optional<GhostRide> decode(const std::string& bytes, std::string* problem = nullptr);

private:
    std::vector<Tick> m_ticks;
    bool m_tooLong = false;
};

/// A translucent copy of the bike's visible parts inside the level, placed from a ride.
class GhostRider {
public:
    static constexpr double ALPHA = 0.4;

    /// Makes one clip per part from the classes of the live bike's graphics (display order) and
    /// lays them into `levelContainer` just below the live bike's first part, `below`.
    GhostRider(GhostRide ride, const Catalog& catalog, Clip& levelContainer, const Clip* below,
               const std::array<std::string, GhostRide::PARTS>& classes);
    ~GhostRider();
    GhostRider(const GhostRider&) = delete;
    GhostRider& operator=(const GhostRider&) = delete;

    /// Shows the pose of the race's `tick`-th unfrozen tick (counted from 1). The wheels are shown
    /// unturned: a round wheel looks the same, and a turned copy is the costliest thing a software
    /// renderer draws.
    void show(std::size_t tick);
    /// The chassis's pose on show, and which tick of the ride it is (for the runner's dump).
    const GhostPose& chassis() const { return m_ride.at(m_shown)[GhostRide::CHASSIS]; }
    std::size_t shownTick() const { return m_shown; }
    const GhostRide& ride() const { return m_ride; }
    const Clip& clip() const { return *m_holder; }

private:
    GhostRide m_ride;
    Clip::Ptr m_holder;
    std::array<Clip::Ptr, GhostRide::PARTS> m_parts;
    std::size_t m_shown = 0;
};

}  // namespace fw
