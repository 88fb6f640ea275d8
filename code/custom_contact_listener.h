#pragma once
// Decides every race event that comes from touching something: the rider thrown off, a wheel
// torn off by a hazard zone, the finish, a checkpoint, and whether the bike is on the ground.

#include "code/RaceShared.h"
#include "platform/physics/Physics.h"

namespace fw {

struct BodyTag;

class custom_contact_listener : public physics::ContactListener {
public:
    /// Rules that set `flags` and tear apart `race`'s bike.
    custom_contact_listener(RaceFlags& flags, RaceShared& race) : m_flags(flags), m_race(race) {}
    void BeginContact(physics::Contact& contact) override;
    void EndContact(physics::Contact& contact) override;
    /// True while all four in-air flags are set.
    bool isInAir() const { return inAirF && inAirB && inAirOF && inAirOB; }

    bool inAirF = true;
    bool inAirB = true;
    bool inAirOF = true;
    bool inAirOB = true;

private:
    void begin(BodyTag& a, BodyTag& b);
    void groundRules(BodyTag& a, BodyTag& b, bool touching);
    RaceFlags& m_flags;
    RaceShared& m_race;
};

}  // namespace fw
