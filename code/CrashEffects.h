#pragma once
// What a crash looks like: ice shards and a red flash where a wheel meets spikes or icicles, a
// splash where it meets water, a puff of snow where the rider lands. Display only: the effects
// are clips over the bike that the race tick moves; they touch no body, flag or sound.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "code/RaceContext.h"
#include "platform/display/Catalog.h"
#include "platform/physics/Physics.h"

namespace fw {

class CrashEffects {
public:
    /// A hazard zone as its level draws it, in level pixels.
    struct Zone {
        std::string look;  ///< "spikes", "icicles" or "water"
        Rect box;
    };

    /// The effects of one race of `level`, drawn into a layer of their own added on top of
    /// `levelContainer` (so above everything already in it). The hazard zones' looks come from
    /// the class "Level<n>Hazards" when the catalogue has it. The random stream is seeded by
    /// the level, so a race replays with the same effects.
    CrashEffects(const Catalog& catalog, Clip::Ptr levelContainer, int level, double worldScale);
    ~CrashEffects();

    /// Starts the effect of a crash: `part` freed at `at` (world units). Never throws: a crash
    /// whose effect cannot be made still happens, unseen.
    void show(CrashPart part, physics::Vec2 at) noexcept;
    /// Moves every effect on by one race tick; a finished one is hidden and moves no more.
    void step();

    /// No effect is under way: a still race draws nothing on their account.
    bool settled() const { return m_live == 0; }
    /// Particles started so far (shown or finished).
    std::size_t particleCount() const { return m_particles.size(); }
    const Clip& layer() const { return *m_layer; }
    const std::vector<Zone>& zones() const { return m_zones; }

private:
    struct Particle {
        Clip::Ptr clip;
        double x = 0, y = 0, vx = 0, vy = 0;  ///< level pixels, per tick
        double gravity = 0, drag = 1, spin = 0;
        double scaleFrom = 1, scaleTo = 1;
        int age = 0, life = 20;
        int fadeFrom = 10;  ///< the tick of its life at which it starts to fade
        double floor = 1e9;  ///< falling below this it has landed (in the snow, the water) and ends
        bool live = true;
        /// Sets it moving `speed` level pixels a tick at `angle` (radians, y down).
        void throwAt(double angle, double speed) {
            vx = std::cos(angle) * speed;
            vy = std::sin(angle) * speed;
        }
    };

    void shards(double x, double y, double dirX, double dirY);
    void splash(double x, double surface);
    void snowPuff(double x, double y);
    Particle& spawn(const char* className, double x, double y);
    const Zone* nearestZone(double x, double y) const;
    double random();  ///< uniform in [0, 1)
    double between(double lo, double hi) { return lo + (hi - lo) * random(); }
    static void pose(Particle& p);

    const Catalog& m_catalog;
    Clip::Ptr m_layer;
    double m_worldScale;
    std::vector<Zone> m_zones;
    std::vector<Particle> m_particles;
    std::size_t m_live = 0;
    std::uint64_t m_seed;
};

}  // namespace fw
