#pragma once
// The user data of a race body: its graphic, its body tag (`name`) and group tag (`nume`), and
// the per-body fields the contact rules read and write.

#include <string>

#include "platform/display/Clip.h"
#include "platform/physics/Physics.h"

namespace fw {

struct BodyTag {
    Clip::Ptr graphic;  ///< shown clip, or an empty clip that is never shown
    std::string name;
    std::string nume;
    bool hit = false;
    double life = 1;
    bool finished = false;
    physics::Vec2 capat1, capat2;

    static BodyTag* of(const physics::Body* body) {
        return body ? static_cast<BodyTag*>(body->userData()) : nullptr;
    }
};

}  // namespace fw
