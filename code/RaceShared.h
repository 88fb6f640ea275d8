#pragma once
// What the race of the moment shares between the game root, the bike, the props, the contact
// rules and the touch overlays: the control flags, the race's flags and what the running race made.

#include <vector>

#include "platform/display/Clip.h"
#include "platform/physics/Physics.h"

namespace fw {

class Bike;

/// The controls as the keys and the touch overlays hold them; a race start releases them all.
struct ControlFlags {
    bool isUp = false, isDown = false, isLeft = false, isRight = false, spacePress = false;

    template <typename Visit>
    void eachField(Visit&& v) const {
        v("isUp", isUp), v("isDown", isDown), v("isLeft", isLeft), v("isRight", isRight), v("spacePress", spacePress);
    }
};

/// The flags of the race of the moment; every race starts from fresh ones.
struct RaceFlags {
    bool gameStarted = false;
    bool gameOver = false;
    bool levelPass = false;
    double fallNr = 1;

    template <typename Visit>
    void eachField(Visit&& v) const {
        v("gameStarted", gameStarted), v("gameOver", gameOver), v("levelPass", levelPass), v("fallNr", fallNr);
    }
};

/// What the running race made that the bike, the props and the contact rules reach; the race's
/// teardown drops it whole.
struct RaceShared {
    std::vector<physics::Body*> dinamicObjects;
    Bike* masina = nullptr;
    Clip::Ptr interfata;
};

}  // namespace fw
