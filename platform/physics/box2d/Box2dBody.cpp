#include "platform/physics/box2d/Box2dBody.h"

#include <algorithm>

#include "platform/physics/box2d/Box2dConvert.h"
#include "platform/physics/box2d/Box2dWorld.h"

namespace fw::physics {

namespace {

// A dynamic box with a zero half-extent has no area, and Box2D aborts computing its mass; level
// data does contain flat boxes, so they get a sliver of thickness instead.
constexpr float MIN_HALF_EXTENT = 0.005f;

float boxHalfExtent(double halfExtent) {
    return std::max(static_cast<float>(halfExtent), MIN_HALF_EXTENT);
}

}  // namespace

Box2dBody::Box2dBody(Box2dWorld& world, b2Body& body, void* userData)
    : m_world(world), m_body(body), m_userData(userData) {
    m_body.GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

Box2dBody* Box2dBody::of(const b2Body* body) {
    // Box2D 2.4 offers user data through a non-const accessor only.
    return body ? reinterpret_cast<Box2dBody*>(const_cast<b2Body*>(body)->GetUserData().pointer)
                : nullptr;
}

void Box2dBody::createFixture(const FixtureDef& def) {
    if (m_world.isLocked()) {
        m_world.deferCreateFixture(*this, def);
        return;
    }
    createFixtureNow(def);
}

void Box2dBody::createFixtureNow(const FixtureDef& def) {
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef fixture;
    if (def.shape == FixtureDef::Shape::Box) {
        box.SetAsBox(boxHalfExtent(def.halfWidth), boxHalfExtent(def.halfHeight), toB2(def.center),
                     static_cast<float>(def.angle));
        fixture.shape = &box;
    } else {
        circle.m_p = toB2(def.center);
        circle.m_radius = static_cast<float>(def.radius);
        fixture.shape = &circle;
    }
    fixture.density = static_cast<float>(def.density);
    fixture.friction = static_cast<float>(def.friction);
    fixture.restitution = static_cast<float>(def.restitution);
    fixture.isSensor = def.sensor;
    fixture.filter.groupIndex = static_cast<int16>(def.groupIndex);
    m_body.CreateFixture(&fixture);
}

Vec2 Box2dBody::position() const { return fromB2(m_body.GetPosition()); }

double Box2dBody::angle() const { return m_body.GetAngle(); }

Vec2 Box2dBody::worldCenter() const { return fromB2(m_body.GetWorldCenter()); }

void Box2dBody::setTransform(Vec2 position, double angle) {
    if (m_world.isLocked()) {
        m_world.deferSetTransform(*this, position, angle);
        return;
    }
    m_body.SetTransform(toB2(position), static_cast<float>(angle));
}

Vec2 Box2dBody::linearVelocity() const { return fromB2(m_body.GetLinearVelocity()); }

void Box2dBody::setLinearVelocity(Vec2 v) { m_body.SetLinearVelocity(toB2(v)); }

double Box2dBody::angularVelocity() const { return m_body.GetAngularVelocity(); }

void Box2dBody::setAngularVelocity(double w) {
    m_body.SetAngularVelocity(static_cast<float>(w));
    // Box2D wakes the body only for a non-zero spin; stopping a wheel must wake it too, or the
    // sleeping body would keep ignoring the motor and forces that follow.
    m_body.SetAwake(true);
}

void Box2dBody::applyForce(Vec2 force, Vec2 worldPoint) {
    m_body.ApplyForce(toB2(force), toB2(worldPoint), true);
}

void Box2dBody::applyTorque(double torque) { m_body.ApplyTorque(static_cast<float>(torque), true); }

double Box2dBody::mass() const { return m_body.GetMass(); }

bool Box2dBody::isAwake() const { return m_body.IsAwake(); }

BodyKind Box2dBody::kind() const {
    return m_body.GetType() == b2_staticBody ? BodyKind::Static : BodyKind::Dynamic;
}

void* Box2dBody::userData() const { return m_userData; }

Body* Box2dBody::next() const { return firstLiveBody(m_body.GetNext()); }

Body* firstLiveBody(b2Body* body) {
    for (; body; body = body->GetNext()) {
        Box2dBody* wrapper = Box2dBody::of(body);
        if (!wrapper->isDoomed()) return wrapper;
    }
    return nullptr;
}

}  // namespace fw::physics
