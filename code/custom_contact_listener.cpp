#include "code/custom_contact_listener.h"

#include "code/Bike.h"
#include "code/BodyTag.h"

namespace fw {

namespace {
bool isWheelOrChassisFront(const BodyTag& t) { return t.name == "RoataF" || t.name == "Masina"; }
bool isWheelOrChassisBack(const BodyTag& t) { return t.name == "RoataB" || t.name == "Masina"; }
}  // namespace

void custom_contact_listener::BeginContact(physics::Contact& contact) {
    BodyTag* a = BodyTag::of(contact.bodyA);
    BodyTag* b = BodyTag::of(contact.bodyB);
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
    if (isWheelOrChassisFront(a) && b.name == "terrain") inAirF = airborne;
    if (isWheelOrChassisBack(a) && b.name == "terrain") inAirB = airborne;
    if (isWheelOrChassisFront(a) && b.name == "object") inAirOF = airborne;
    if (isWheelOrChassisBack(a) && b.name == "object") inAirOB = airborne;
    if (a.name == "Air" && b.name == "terrain") {
        inAirOB = airborne;
        inAirOF = airborne;
    }
}

void custom_contact_listener::begin(BodyTag& a, BodyTag& b) {
    Bike* bike = s.masina;
    // Rule 1: rider on terrain or a prop.
    for (auto [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        if (x->name == "Corp" && (y->name == "terrain" || y->name == "object")) {
            if (bike) bike->detachBiker();
            s.gameOver = true;
        }
    }
    // Rules 2 to 6 in both directions, each rule first one way, then the other.
    groundRules(a, b, true);
    groundRules(b, a, true);
    // Rule 7: checkpoint.
    for (auto [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        if ((x->nume == "Roata" || x->name == "Masina") && y->name == "checkPoint" && !y->hit) {
            y->hit = true;
            s.fallNr += 1;
            // A reached checkpoint shows its second look.
            if (y->graphic && y->graphic->totalFrames() >= 2) y->graphic->gotoAndStop(2);
        }
    }
    // Rule 8: hazard zone.
    for (auto [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        if (y->name != "death") continue;
        if (x->name == "RoataF" || x->name == "RoataB" || x->name == "Masina") {
            if (bike) {
                if (x->name == "RoataF") bike->detachbackFront();
                if (x->name == "RoataB") bike->detachbackWheel();
                if (x->name == "Masina") {
                    bike->detachbackFront();
                    bike->detachbackWheel();
                }
            }
            s.gameOver = true;
        }
    }
    // Rule 9: finish.
    for (auto [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        if (x->name == "Masina" && y->name == "finish") {
            s.levelPass = true;
            x->finished = true;
        }
    }
}

}  // namespace fw
