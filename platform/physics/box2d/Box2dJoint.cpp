/*
 * Adapts one Box2D joint to the game's joint interface, narrowing the game's doubles to Box2D's
 * floats on the way in. Motor and limit calls go through two casts that depend on the kind,
 * revolute() and prismatic(), of which at most one yields a pointer. A weld joint gets neither, so
 * its setters do nothing and its getters return false or 0.
 */
#include "platform/physics/box2d/Box2dJoint.h"

#include <algorithm>

#include "platform/physics/box2d/Box2dBody.h"
#include "platform/physics/box2d/Box2dConvert.h"

namespace fw::physics {

Box2dJoint::Box2dJoint(JointKind kind, b2Joint& joint) : m_kind(kind), m_joint(joint) {
    // The address goes into Box2D as an integer and of() turns it back, so the wrapper has to stay
    // where it is while the b2Joint exists.
    m_joint.GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

Box2dJoint* Box2dJoint::of(const b2Joint* joint) {
    // Box2D 2.4 offers user data through a non-const accessor only.
    return joint ? reinterpret_cast<Box2dJoint*>(const_cast<b2Joint*>(joint)->GetUserData().pointer)
                 : nullptr;
}

// The cast itself checks nothing: m_kind must match the joint type Box2D created.
b2RevoluteJoint* Box2dJoint::revolute() const {
    return m_kind == JointKind::Revolute ? static_cast<b2RevoluteJoint*>(&m_joint) : nullptr;
}

b2PrismaticJoint* Box2dJoint::prismatic() const {
    return m_kind == JointKind::Prismatic ? static_cast<b2PrismaticJoint*>(&m_joint) : nullptr;
}

JointKind Box2dJoint::kind() const { return m_kind; }

Body* Box2dJoint::bodyA() const { return Box2dBody::of(m_joint.GetBodyA()); }

Body* Box2dJoint::bodyB() const { return Box2dBody::of(m_joint.GetBodyB()); }

void Box2dJoint::enableMotor(bool on) {
    if (auto* r = revolute()) r->EnableMotor(on);
    if (auto* p = prismatic()) p->EnableMotor(on);
}

bool Box2dJoint::isMotorEnabled() const {
    if (auto* r = revolute()) return r->IsMotorEnabled();
    if (auto* p = prismatic()) return p->IsMotorEnabled();
    return false;
}

void Box2dJoint::setMotorSpeed(double speed) {
    if (auto* r = revolute()) r->SetMotorSpeed(static_cast<float>(speed));
    if (auto* p = prismatic()) p->SetMotorSpeed(static_cast<float>(speed));
}

double Box2dJoint::motorSpeed() const {
    if (auto* r = revolute()) return r->GetMotorSpeed();
    if (auto* p = prismatic()) return p->GetMotorSpeed();
    return 0;
}

void Box2dJoint::setMaxMotorTorque(double torque) {
    // Torque belongs to revolute joints alone; a prismatic joint ignores the call and its getter
    // reports 0.
    if (auto* r = revolute()) r->SetMaxMotorTorque(static_cast<float>(torque));
}

double Box2dJoint::maxMotorTorque() const {
    if (auto* r = revolute()) return r->GetMaxMotorTorque();
    return 0;
}

void Box2dJoint::setMaxMotorForce(double force) {
    // The counterpart for sliding: a revolute joint ignores this.
    if (auto* p = prismatic()) p->SetMaxMotorForce(static_cast<float>(force));
}

double Box2dJoint::maxMotorForce() const {
    if (auto* p = prismatic()) return p->GetMaxMotorForce();
    return 0;
}

void Box2dJoint::enableLimit(bool on) {
    if (auto* r = revolute()) r->EnableLimit(on);
    if (auto* p = prismatic()) p->EnableLimit(on);
}

bool Box2dJoint::isLimitEnabled() const {
    if (auto* r = revolute()) return r->IsLimitEnabled();
    if (auto* p = prismatic()) return p->IsLimitEnabled();
    return false;
}

void Box2dJoint::setLimits(double lower, double upper) {
    // Box2D asserts lower <= upper; a swapped pair still names the same range.
    const auto lo = static_cast<float>(std::min(lower, upper));
    // For example, setLimits(2, -1) gives lo = -1 and hi = 2.
    const auto hi = static_cast<float>(std::max(lower, upper));
    if (auto* r = revolute()) r->SetLimits(lo, hi);
    if (auto* p = prismatic()) p->SetLimits(lo, hi);
}

double Box2dJoint::lowerLimit() const {
    if (auto* r = revolute()) return r->GetLowerLimit();
    if (auto* p = prismatic()) return p->GetLowerLimit();
    return 0;
}

double Box2dJoint::upperLimit() const {
    if (auto* r = revolute()) return r->GetUpperLimit();
    if (auto* p = prismatic()) return p->GetUpperLimit();
    return 0;
}

// The unit depends on the kind: an angle in radians for a revolute joint, a distance along the
// axis for a prismatic one.
double Box2dJoint::jointTranslation() const {
    if (auto* r = revolute()) return r->GetJointAngle();
    if (auto* p = prismatic()) return p->GetJointTranslation();
    return 0;
}

Vec2 Box2dJoint::anchorA() const { return fromB2(m_joint.GetAnchorA()); }

Vec2 Box2dJoint::anchorB() const { return fromB2(m_joint.GetAnchorB()); }

}  // namespace fw::physics
