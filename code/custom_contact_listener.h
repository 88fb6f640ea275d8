#pragma once
// Decides every race event that comes from touching something: the rider thrown off, a wheel
// torn off by a hazard zone, the finish, a checkpoint, and whether the bike is on the ground.

#include "code/MainShared.h"
#include "platform/physics/Physics.h"

namespace fw {

struct BodyTag;

class custom_contact_listener : public physics::ContactListener {
public:
    explicit custom_contact_listener(MainShared& shared) : m_shared(shared) {}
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
    MainShared& m_shared;
};

}  // namespace fw
