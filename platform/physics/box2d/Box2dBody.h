#pragma once
// Body over a b2Body. The b2Body's user data points back at this wrapper.

#include <box2d/box2d.h>

#include "platform/physics/Physics.h"

namespace fw::physics {

class Box2dWorld;

class Box2dBody final : public Body {
public:
    Box2dBody(Box2dWorld& world, b2Body& body, void* userData);

    /// The wrapper of a b2Body made by a Box2dWorld.
    static Box2dBody* of(const b2Body* body);

    void createFixture(const FixtureDef& def) override;
    Vec2 position() const override;
    double angle() const override;
    Vec2 worldCenter() const override;
    void setTransform(Vec2 position, double angle) override;
    Vec2 linearVelocity() const override;
    void setLinearVelocity(Vec2 v) override;
    double angularVelocity() const override;
    void setAngularVelocity(double w) override;
    void applyForce(Vec2 force, Vec2 worldPoint) override;
    void applyTorque(double torque) override;
    double mass() const override;
    bool isAwake() const override;
    BodyKind kind() const override;
    void* userData() const override;
    Body* next() const override;

    b2Body& b2() const { return m_body; }

    /// Set once destroyBody was asked for during a step: the body still exists in Box2D until
    /// the step returns but is no longer counted or listed.
    bool isDoomed() const { return m_doomed; }
    void markDoomed() { m_doomed = true; }

    /// Applied by the world, never while it is locked.
    void createFixtureNow(const FixtureDef& def);

private:
    Box2dWorld& m_world;
    b2Body& m_body;
    void* m_userData;
    bool m_doomed = false;
};

/// The first body at or after `body` in the world's list that is not doomed.
Body* firstLiveBody(b2Body* body);

}  // namespace fw::physics
