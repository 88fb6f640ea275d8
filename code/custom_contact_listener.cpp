/*
 * Translates physics contacts into race flags by the tags of the two touching bodies. A starting
 * contact runs through all the rules, while an ending one only updates the in-air flags, so game
 * over, level pass and checkpoint hits are not undone here. The two bodies can come in either
 * order, so each rule is tried both ways round.
 */
#include "code/custom_contact_listener.h"

#include "code/Bike.h"
#include "code/BodyTag.h"

namespace fw {

namespace {
bool isWheelOrChassisFront(const BodyTag& t) { return t.name == tags::FRONT_WHEEL || t.name == tags::CHASSIS; }
// The chassis belongs to both ends: on terrain it clears inAirF and inAirB together, and either
// one is enough to make isInAir() false.
bool isWheelOrChassisBack(const BodyTag& t) { return t.name == tags::BACK_WHEEL || t.name == tags::CHASSIS; }
}  // namespace

void custom_contact_listener::BeginContact(physics::Contact& contact) {
    BodyTag* a = BodyTag::of(contact.bodyA);
    BodyTag* b = BodyTag::of(contact.bodyB);
    // A contact in which either body yields no tag is ignored.
    if (!a || !b) return;
    begin(*a, *b);
}

void custom_contact_listener::EndContact(physics::Contact& contact) {
    BodyTag* a = BodyTag::of(contact.bodyA);
    BodyTag* b = BodyTag::of(contact.bodyB);
    if (!a || !b) return;
    groundRules(*a, *b, false);
    groundRules(*b, *a, false);
}

// Rules 2 to 6: the ground flags, cleared while touching and set again when the touch ends.
void custom_contact_listener::groundRules(BodyTag& a, BodyTag& b, bool touching) {
    bool airborne = !touching;
    if (isWheelOrChassisFront(a) && b.name == tags::TERRAIN) inAirF = airborne;
    if (isWheelOrChassisBack(a) && b.name == tags::TERRAIN) inAirB = airborne;
    if (isWheelOrChassisFront(a) && b.name == tags::PROP) inAirOF = airborne;
    if (isWheelOrChassisBack(a) && b.name == tags::PROP) inAirOB = airborne;
    // The ground sensor over terrain writes the two prop flags, leaving inAirF and inAirB to the
    // wheels and chassis.
    if (a.name == tags::GROUND_SENSOR && b.name == tags::TERRAIN) {
        inAirOB = airborne;
        inAirOF = airborne;
    }
}

void custom_contact_listener::begin(BodyTag& a, BodyTag& b) {
    Bike* bike = m_race.masina;
    RaceFlags& flags = m_flags;
    // Rule 1: rider on terrain or a prop.
    for (auto [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        if (x->name == tags::RIDER && (y->name == tags::TERRAIN || y->name == tags::PROP)) {
            if (bike) bike->detachBiker();
            flags.gameOver = true;
        }
    }
    // Rules 2 to 6 in both directions.
    groundRules(a, b, true);
    groundRules(b, a, true);
    // Rule 7: checkpoint.
    for (auto [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        // hit lets a checkpoint count once, however many wheel or chassis contacts follow.
        if ((x->nume == tags::WHEEL_GROUP || x->name == tags::CHASSIS) && y->name == tags::CHECKPOINT && !y->hit) {
            y->hit = true;
            flags.fallNr += 1;
            // A reached checkpoint shows its second look.
            if (y->graphic && y->graphic->totalFrames() >= 2) y->graphic->gotoAndStop(2);
        }
    }
    // Rule 8: hazard zone.
    for (auto [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        if (y->name != tags::HAZARD) continue;
        if (x->isWheel() || x->name == tags::CHASSIS) {
            // The front and back wheel each have their own detach call, and the chassis makes
            // both. With no bike to tear apart, the race is still over.
            if (bike) {
                if (x->name == tags::FRONT_WHEEL) bike->detachbackFront();
                if (x->name == tags::BACK_WHEEL) bike->detachbackWheel();
                if (x->name == tags::CHASSIS) {
                    bike->detachbackFront();
                    bike->detachbackWheel();
                }
            }
            flags.gameOver = true;
        }
    }
    // Rule 9: finish.
    for (auto [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        // Only the chassis finishes the race; a wheel touching the gate first changes nothing.
        if (x->name == tags::CHASSIS && y->name == tags::FINISH) {
            flags.levelPass = true;
            x->finished = true;
        }
    }
}

}  // namespace fw
