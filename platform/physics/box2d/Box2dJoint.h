#pragma once
// Joint over a b2RevoluteJoint, b2PrismaticJoint or b2WeldJoint. The b2Joint's user data points
// back at this wrapper.

#include <box2d/box2d.h>

#include "platform/physics/Physics.h"

namespace fw::physics {

class Box2dJoint final : public Joint {
public:
    Box2dJoint(JointKind kind, b2Joint& joint);

    /// The wrapper of a b2Joint made by a Box2dWorld.
    static Box2dJoint* of(const b2Joint* joint);

    JointKind kind() const override;
    Body* bodyA() const override;
    Body* bodyB() const override;
    void enableMotor(bool on) override;
    bool isMotorEnabled() const override;
    void setMotorSpeed(double speed) override;
    double motorSpeed() const override;
    void setMaxMotorTorque(double torque) override;
    double maxMotorTorque() const override;
    void setMaxMotorForce(double force) override;
    double maxMotorForce() const override;
    void enableLimit(bool on) override;
    bool isLimitEnabled() const override;
    void setLimits(double lower, double upper) override;
    double lowerLimit() const override;
    double upperLimit() const override;
    double jointTranslation() const override;
    Vec2 anchorA() const override;
    Vec2 anchorB() const override;

    b2Joint& b2() const { return m_joint; }

    /// Set once destroyJoint (or destroyBody of either body) was asked for during a step: the
    /// joint still works until the step returns but is no longer counted.
    bool isDoomed() const { return m_doomed; }
    void markDoomed() { m_doomed = true; }

private:
    b2RevoluteJoint* revolute() const;
    b2PrismaticJoint* prismatic() const;

    JointKind m_kind;
    b2Joint& m_joint;
    bool m_doomed = false;
};

}  // namespace fw::physics
