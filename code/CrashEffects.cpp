/*
 * Turns a crash into a burst of short-lived clips. show converts the crash point to level pixels,
 * finds the nearest hazard zone for a wheel and picks the burst; spawn adds the particles, step
 * moves them once per tick, and pose copies their state to their clips. Finished particles are
 * hidden but stay in the list, so m_live, not the list's size, tells whether anything still moves.
 * Random draws share one seeded state, so adding or reordering a draw changes the effects that
 * follow.
 */
#include "code/CrashEffects.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fw {

namespace {
constexpr double DEG = 180.0 / M_PI;
}  // namespace

// The catalogue is held by reference and must outlive this object, since spawn makes clips from it
// during the race.
CrashEffects::CrashEffects(const Catalog& catalog, Clip::Ptr levelContainer, int level, double worldScale)
    : m_catalog(catalog),
      m_layer(Clip::create("crashEffects")),
      m_worldScale(worldScale),
      m_seed(0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(level + 1)) {
    m_layer->setMouseEnabled(false);
    m_layer->setMouseChildren(false);
    levelContainer->addChild(m_layer);
    const std::string looks = "Level" + std::to_string(level) + "Hazards";
    // Without this class the zone list stays empty, and a wheel crash throws its shards straight
    // up.
    if (!catalog.hasClass(looks)) return;
    Clip::Ptr markers = catalog.make(looks);
    for (const Clip::Ptr& m : markers->children()) {
        const double w = m->width(), h = m->height();
        // A marker's position is its centre: one at (100, 50) sized 40 by 20 gives a box starting
        // at (80, 40).
        m_zones.push_back({m->name(), {m->x() - w / 2, m->y() - h / 2, w, h}});
    }
}

CrashEffects::~CrashEffects() = default;

// splitmix64: the same numbers on every platform, unlike the standard distributions.
double CrashEffects::random() {
    std::uint64_t z = (m_seed += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fill a double's precision exactly, so the largest result is 1 - 2^-53 and 1
    // itself cannot occur.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

void CrashEffects::show(CrashPart part, physics::Vec2 at) noexcept {
    // The function is noexcept, so an exception that left it would end the program. Particles
    // added before a failure stay and play out.
    try {
        const double x = at.x * m_worldScale, y = at.y * m_worldScale;
        if (part == CrashPart::Rider) {
            snowPuff(x, y);
            return;
        }
        // A wheel is freed where it touches a zone, or where the chassis does, which may be some
        // way below it: the effect shows where the zone is met, on the zone nearest the wheel.
        const Zone* zone = nearestZone(x, y);
        if (!zone) {
            shards(x, y, 0, -1);
            return;
        }
        const Rect& b = zone->box;
        // Clamping gives the point of the box nearest the wheel, or the wheel's own position when
        // it is inside.
        const double cx = std::clamp(x, b.x, b.x + b.width);
        const double cy = std::clamp(y, b.y, b.y + b.height);
        if (zone->look == "water") {
            splash(cx, b.y);
            return;
        }
        // The shards fly off the zone towards the wheel; from inside it, away from its roots.
        double dx = x - cx, dy = y - cy;
        const double len = std::hypot(dx, dy);
        // Inside the box the distance is zero and gives no direction to divide by. Icicles throw
        // downwards, other looks upwards.
        if (len < 1e-6) {
            dx = 0;
            dy = zone->look == "icicles" ? 1 : -1;
        } else {
            dx /= len;
            dy /= len;
        }
        shards(cx, cy, dx, dy);
    } catch (...) {
        // An effect that cannot be made is not shown; the crash itself is not the effect's business.
    }
}

// The distance is 0 inside a box and otherwise runs to its edge: with a box from x = 80 to 120, a
// point at 130 is 10 away. On a tie the later zone wins. Returns null when there are no zones.
const CrashEffects::Zone* CrashEffects::nearestZone(double x, double y) const {
    const Zone* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const Zone& z : m_zones) {
        const double dx = std::max({z.box.x - x, 0.0, x - (z.box.x + z.box.width)});
        const double dy = std::max({z.box.y - y, 0.0, y - (z.box.y + z.box.height)});
        const double d = std::hypot(dx, dy);
        if (d <= bestDistance) {
            best = &z;
            bestDistance = d;
        }
    }
    return best;
}

// The returned reference holds until the next spawn, which may move the whole list. Callers finish
// setting up one particle before they add another.
CrashEffects::Particle& CrashEffects::spawn(const char* className, double x, double y) {
    Particle p;
    p.clip = m_catalog.make(className);
    p.x = x;
    p.y = y;
    pose(p);
    // Posed before it joins the stage, so its first frame is drawn where it starts.
    m_layer->addChild(p.clip);
    m_particles.push_back(std::move(p));
    ++m_live;
    return m_particles.back();
}

void CrashEffects::shards(double x, double y, double dirX, double dirY) {
    Particle& flash = spawn("FxFlash", x, y);
    flash.life = 10;
    flash.fadeFrom = 4;
    flash.scaleFrom = 1.0;
    flash.scaleTo = 2.2;
    // spawn posed the clip with default values, so it is posed again once the scale is set.
    pose(flash);
    const double heading = std::atan2(dirY, dirX);
    // Shards thrown upwards land a little below where they broke off; thrown down, they fall far.
    const double floor = y + (dirY > 0.5 ? 90 : 8);
    for (int k = 0; k < 14; ++k) {
        Particle& s = spawn("FxShard", x, y);
        // The shards spread up to 1.3 radians, about 74 degrees, to either side of the heading.
        const double a = heading + between(-1.3, 1.3);
        const double speed = between(2.5, 5.5);
        s.throwAt(a, speed);
        s.gravity = 0.35;
        s.drag = 0.98;
        s.spin = between(12, 32) * (random() < 0.5 ? -1 : 1);
        s.scaleFrom = s.scaleTo = between(1.2, 2.0);
        s.floor = floor;
        // The cast drops the fraction, giving whole lives from 22 to 30 ticks. A life of 25 starts
        // to fade at tick 25 * 3 / 5 = 15.
        s.life = static_cast<int>(between(22, 31));
        s.fadeFrom = s.life * 3 / 5;
        s.clip->setRotation(a * DEG);
        pose(s);
    }
}

void CrashEffects::splash(double x, double surface) {
    Particle& crown = spawn("FxSplash", x, surface);
    crown.life = 18;
    crown.fadeFrom = 7;
    crown.scaleFrom = 0.7;
    crown.scaleTo = 2.0;
    pose(crown);
    for (int k = 0; k < 14; ++k) {
        Particle& d = spawn("FxDrop", x + between(-8, 8), surface);
        // With y pointing down, -M_PI / 2 is straight up.
        const double a = -M_PI / 2 + between(-0.9, 0.9);
        const double speed = between(3, 6.5);
        d.throwAt(a, speed);
        d.gravity = 0.4;
        d.scaleFrom = d.scaleTo = between(1.0, 1.7);
        // Drops start at the surface and end just below it on the way back, if their life has not
        // run out first.
        d.floor = surface + 2;
        d.life = static_cast<int>(between(20, 29));
        d.fadeFrom = d.life * 7 / 10;
        pose(d);
    }
}

void CrashEffects::snowPuff(double x, double y) {
    for (int k = 0; k < 7; ++k) {
        Particle& p = spawn("FxPuff", x + between(-6, 6), y + between(-4, 4));
        const double a = between(0, 2 * M_PI);
        const double speed = between(0.6, 1.6);
        p.throwAt(a, speed);
        p.vy -= 0.3;  // puffs drift up
        // Puffs have neither gravity nor a near floor, so they slow down, keeping about 43% of
        // their speed after ten ticks, and end by age.
        p.drag = 0.92;
        p.scaleFrom = between(0.8, 1.1);
        p.scaleTo = between(1.8, 2.5);
        p.life = static_cast<int>(between(24, 33));
        p.fadeFrom = p.life / 3;
        pose(p);
    }
    for (int k = 0; k < 10; ++k) {
        Particle& f = spawn("FxFlake", x, y);
        const double a = -M_PI / 2 + between(-1.4, 1.4);
        const double speed = between(2, 4.5);
        f.throwAt(a, speed);
        f.gravity = 0.3;
        f.scaleFrom = f.scaleTo = between(1.0, 1.6);
        f.floor = y + 20;
        f.life = static_cast<int>(between(18, 27));
        f.fadeFrom = f.life * 3 / 5;
        pose(f);
    }
}

void CrashEffects::step() {
    if (m_live == 0) return;
    for (Particle& p : m_particles) {
        if (!p.live) continue;
        // A particle with a life of 10 moves on nine ticks and ends on the tenth. The landing test
        // also needs downward motion, so one still rising is not ended by its floor.
        if (++p.age >= p.life || (p.y > p.floor && p.vy > 0)) {
            p.live = false;
            p.clip->setVisible(false);
            --m_live;
            continue;
        }
        // The position uses the old velocity, then gravity and drag change it: a shard with vy =
        // -4 rises 4 pixels, and its next vy is (-4 + 0.35) * 0.98 = -3.577.
        p.x += p.vx;
        p.y += p.vy;
        p.vy += p.gravity;
        p.vx *= p.drag;
        p.vy *= p.drag;
        p.clip->setRotation(p.clip->rotation() + p.spin);
        pose(p);
    }
}

void CrashEffects::pose(Particle& p) {
    // For the flash at age 7 of 10, the scale is 1.0 + 1.2 * 0.7 = 1.84 and the alpha is 1 - 3 / 6
    // = 0.5. The divisor is kept at 1 or more in case the fade starts at or after the end of life.
    const double t = p.life > 0 ? static_cast<double>(p.age) / p.life : 1.0;
    p.clip->setPosition(p.x, p.y);
    p.clip->setScale(p.scaleFrom + (p.scaleTo - p.scaleFrom) * t);
    const double fade = p.age <= p.fadeFrom ? 1.0
                                            : 1.0 - static_cast<double>(p.age - p.fadeFrom) / std::max(1, p.life - p.fadeFrom);
    p.clip->setAlpha(std::clamp(fade, 0.0, 1.0));
}

}  // namespace fw
