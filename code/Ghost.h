#pragma once
// The ghost of a level's best ride: a translucent copy of the bike's visible parts that rides
// along in the race, placed from the best ride ridden again in a game of its own, a tick at a
// time in step with the race, so no frame waits for it. The ghost is drawn only: it has no body,
// no contact and no sound.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "code/RideFile.h"
#include "platform/display/Catalog.h"
#include "platform/display/Clip.h"

namespace fw {

/// One part's pose as the display sync placed its graphic: level pixels and degrees.
struct GhostPose {
    float x = 0, y = 0, rotation = 0;
};

/// The bike's six shown parts in display order (front wheel, rear wheel, chassis, fork, swing
/// arm, rider).
inline constexpr std::size_t BIKE_PARTS = 6;
inline constexpr std::size_t FRONT_WHEEL = 0, REAR_WHEEL = 1, CHASSIS = 2;
using GhostPoses = std::array<GhostPose, BIKE_PARTS>;

/// A ride ridden again elsewhere, one tick at a time.
class RideShadow {
public:
    virtual ~RideShadow() = default;
    /// Rides the ride's next tick; false once it is over (the poses stay those of its last tick).
    virtual bool advance() = 0;
    /// The poses of the bike's shown parts after the last tick ridden.
    virtual const GhostPoses& poses() const = 0;
    /// The ticks ridden so far.
    virtual std::uint32_t ridden() const = 0;
};

/// Starts a ride's shadow; nullptr when it cannot be ridden.
using RideShadowMaker = std::function<std::unique_ptr<RideShadow>(const Ride& ride)>;

/// What rides kept rides again, elsewhere (the app's game of its own): the ghosts' shadows, what
/// gets that game ready ahead of the first ghost, and a whole ride's check ("" when it rode as
/// recorded, else why not). Any of them may be missing: then no ghost rides, or no ride is
/// checked.
struct RideShadows {
    RideShadowMaker make;
    std::function<void()> warmUp;
    std::function<std::string(const Ride& ride)> check;
};

/// A translucent copy of the bike's visible parts inside the level, placed from a shadow.
class GhostRider {
public:
    static constexpr double ALPHA = 0.4;

    /// Makes one clip per part from the classes of the live bike's graphics (display order) and
    /// lays them into `levelContainer` just below the live bike's first part, `below`.
    GhostRider(std::unique_ptr<RideShadow> shadow, std::uint32_t rideTicks, const Catalog& catalog,
               Clip& levelContainer, const Clip* below, const std::array<std::string, BIKE_PARTS>& classes);
    ~GhostRider();
    GhostRider(const GhostRider&) = delete;
    GhostRider& operator=(const GhostRider&) = delete;

    /// Shows the pose of the race's `tick`-th unfrozen tick (counted from 1), riding the shadow
    /// on to it. The wheels are shown unturned: a round wheel looks the same, and a turned copy
    /// is the costliest thing a software renderer draws.
    void show(std::uint32_t tick);
    /// The chassis's pose on show, and which tick of the ride it is (for the runner's dump).
    const GhostPose& chassis() const { return m_shadow->poses()[CHASSIS]; }
    std::uint32_t shownTick() const { return m_shadow->ridden(); }
    std::uint32_t rideTicks() const { return m_rideTicks; }
    const Clip& clip() const { return *m_holder; }

private:
    std::unique_ptr<RideShadow> m_shadow;
    std::uint32_t m_rideTicks;
    bool m_over = false;
    Clip::Ptr m_holder;
    std::array<Clip::Ptr, BIKE_PARTS> m_parts;
};

}  // namespace fw
