#pragma once
// One movable prop or checkpoint of a level, built from a marker of the level clip.

#include <string>

#include "code/BodyTag.h"
#include "code/RaceContext.h"
#include "platform/physics/Physics.h"

namespace fw {

class Obiect {
public:
    /// A prop of `world`, drawn into `levelContainer`; its tag is kept by the race's tag pool.
    Obiect(physics::World& world, double worldScale, Clip::Ptr levelContainer, RaceContext race);
    /// Stores the prop's description and builds it at once (`makeObj`).
    void setProperties(const std::string& name, physics::Vec2 position, double width, double height,
                       const std::string& shape, const std::string& type, bool isSensor, double density = 2);
    void makeObj();

    physics::Body* bodyB = nullptr;
    physics::World& _world;
    double world_scale;
    Clip::Ptr levelContainer;
    physics::Vec2 POSITION;
    std::string bodyName, bodyType, bodyShape;
    bool bodyisSensor = false;
    double bodyWidth = 0, bodyHeight = 0, bodyDensity = 2;
    BodyTag* tag = nullptr;

private:
    RaceContext m_race;
};

/// A prop marker's name read character by character: "poz", the shape letter, two density
/// digits, then the prop's class name. Empty class when the name does not follow that form.
struct PropMarker {
    std::string shape;
    double density = 0;
    std::string className;
    static PropMarker parse(const std::string& markerName);
};

}  // namespace fw
