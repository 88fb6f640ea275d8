/*
 * Builds the drawn and the physical half of one level object and ties them together with a tag.
 * setProperties stores the description and runs makeObj, which reads the stored fields to make a
 * clip, a tag and a body with one fixture, then lists the body in the race's dinamicObjects.
 * PropMarker::parse takes a shape, a density and a class name out of a marker's name.
 */
#include "code/Obiect.h"

#include <cctype>


namespace fw {

Obiect::Obiect(physics::World& world, double worldScale, Clip::Ptr container, RaceContext race)
    : _world(world), world_scale(worldScale), levelContainer(std::move(container)), m_race(std::move(race)) {}

void Obiect::setProperties(const std::string& name, physics::Vec2 position, double width, double height,
                           const std::string& shape, const std::string& type, bool isSensor, double density) {
    bodyName = name;
    POSITION = position;
    bodyWidth = width;
    bodyHeight = height;
    bodyShape = shape;
    bodyType = type;
    bodyisSensor = isSensor;
    bodyDensity = density;
    makeObj();
}

void Obiect::makeObj() {
    Clip::Ptr graphic = m_race.catalog.make(bodyName);
    graphic->setWidth(bodyWidth);
    graphic->setHeight(bodyHeight);
    levelContainer->addChild(graphic);

    tag = &m_race.tags.add(graphic, bodyName == tags::CHECKPOINT ? tags::CHECKPOINT : tags::PROP);
    physics::BodyDef def;
    def.kind = bodyType == "s" ? physics::BodyKind::Static : physics::BodyKind::Dynamic;
    def.userData = tag;
    def.position = POSITION;
    bodyB = _world.createBody(def);

    physics::FixtureDef f;
    if (bodyShape == "C") {
        // A circle takes its radius from the width alone: 60 wide at a world_scale of 30 gives
        // radius 1.
        f.shape = physics::FixtureDef::Shape::Circle;
        f.radius = graphic->width() / 2 / world_scale;
    } else {
        f.shape = physics::FixtureDef::Shape::Box;
        f.halfWidth = graphic->width() / 2 / world_scale;
        f.halfHeight = graphic->height() / 2 / world_scale;
    }
    f.density = bodyDensity;
    f.friction = 5;
    f.restitution = 0;
    f.sensor = bodyisSensor;
    bodyB->createFixture(f);
    m_race.dinamicObjects.push_back(bodyB);
}

PropMarker PropMarker::parse(const std::string& n) {
    PropMarker m;
    // "pozC25Ball" gives shape "C", density 2 + 5 / 10 = 2.5 and class "Ball"; seven characters
    // leave the class at least one.
    if (n.size() < 7 || n.compare(0, 3, "poz") != 0 || !std::isdigit(static_cast<unsigned char>(n[4])) ||
        !std::isdigit(static_cast<unsigned char>(n[5])))
        return m;
    m.shape = n.substr(3, 1);
    m.density = (n[4] - '0') + (n[5] - '0') / 10.0;
    m.className = n.substr(6);
    return m;
}

}  // namespace fw
