/*
 * Creates, tracks and destroys the wrappers around Box2D's bodies and joints. Two maps keyed by
 * wrapper address own them and also tell whether a pointer passed in belongs to this world. While
 * the world is locked, creation returns null, whereas destruction marks the object doomed, lowers
 * the public count at once and leaves the real work to flushDeferred().
 */
#include "platform/physics/box2d/Box2dWorld.h"

#include <algorithm>
#include <cassert>

#include "platform/physics/box2d/Box2dConvert.h"

namespace fw::physics {

Box2dWorld::Box2dWorld(Vec2 gravity, bool allowSleep) : m_world(toB2(gravity)) {
    m_world.SetAllowSleeping(allowSleep);
    // Box2D keeps these bare pointers. Both adapters are members, so they are already constructed
    // when the constructor's body runs.
    m_world.SetContactListener(&m_contactAdapter);
    m_world.SetDestructionListener(&m_destructionAdapter);
}

std::unique_ptr<World> createWorld(Vec2 gravity, bool allowSleep) {
    return std::make_unique<Box2dWorld>(gravity, allowSleep);
}

// Compares addresses without reading through the pointer. An unknown or null one stops a debug
// build at the assert; with asserts compiled out the caller gets null.
Box2dBody* Box2dWorld::owned(const Body* body) const {
    auto it = m_bodies.find(body);
    assert(it != m_bodies.end() && "body does not belong to this world");
    return it == m_bodies.end() ? nullptr : it->second.get();
}

Box2dJoint* Box2dWorld::owned(const Joint* joint) const {
    auto it = m_joints.find(joint);
    assert(it != m_joints.end() && "joint does not belong to this world");
    return it == m_joints.end() ? nullptr : it->second.get();
}

Body* Box2dWorld::createBody(const BodyDef& def) {
    // A creation is refused, not queued, so callers inside a contact callback must expect null.
    if (isLocked()) return nullptr;
    b2BodyDef bodyDef;
    // Any kind other than Static becomes a dynamic body.
    bodyDef.type = def.kind == BodyKind::Static ? b2_staticBody : b2_dynamicBody;
    bodyDef.position = toB2(def.position);
    bodyDef.angle = static_cast<float>(def.angle);
    bodyDef.angularDamping = static_cast<float>(def.angularDamping);
    bodyDef.linearDamping = static_cast<float>(def.linearDamping);
    b2Body* body = m_world.CreateBody(&bodyDef);
    auto wrapper = std::make_unique<Box2dBody>(*this, *body, def.userData);
    Body* result = wrapper.get();
    m_bodies.emplace(result, std::move(wrapper));
    return result;
}

void Box2dWorld::destroyBody(Body* body) {
    Box2dBody* wrapper = owned(body);
    // A repeated request is dropped, which keeps the doomed count and the queue at one entry per
    // body.
    if (!wrapper || wrapper->isDoomed()) return;
    if (isLocked()) {
        // This dooms the body's joints too, so bodyCount() and jointCount() both drop at once.
        doomBody(*wrapper);
        m_deferred.push_back({.kind = DeferredChange::Kind::DestroyBody, .body = wrapper});
        return;
    }
    destroyBodyNow(*wrapper);
    // EndContact handlers run inside the destruction may have queued changes of their own.
    flushDeferred();
}

void Box2dWorld::destroyBodyNow(Box2dBody& body) {
    // Box2D drops the body's joints through the destruction listener (forgetJoint) and calls
    // EndContact for its touching contacts while the wrapper is still registered, so the
    // listener sees a valid Body for it.
    m_world.DestroyBody(&body.b2());
    forgetBody(body);
}

void Box2dWorld::forgetBody(Box2dBody& body) {
    // Queued changes hold a bare pointer to the wrapper, which would dangle after the erase below.
    std::erase_if(m_deferred, [&](const DeferredChange& change) { return change.body == &body; });
    // Box2D's own count has just dropped, so the doomed share must follow: with 5 bodies and 1
    // doomed, bodyCount() gives 5 - 1 = 4 before and 4 - 0 = 4 after.
    if (body.isDoomed()) --m_doomedBodies;
    m_bodies.erase(&body);
}

// Shared by the three joint creators. Once it returns true, their own owned() lookups cannot give
// null, which is why they dereference the results untested.
bool Box2dWorld::canJoin(const Body* a, const Body* b) const {
    if (isLocked()) return false;
    assert(a && b && a != b && "a joint needs two different bodies");
    return a && b && a != b && owned(a) && owned(b);
}

Joint* Box2dWorld::adopt(JointKind kind, const b2JointDef& def) {
    b2Joint* joint = m_world.CreateJoint(&def);
    auto wrapper = std::make_unique<Box2dJoint>(kind, *joint);
    Joint* result = wrapper.get();
    m_joints.emplace(result, std::move(wrapper));
    return result;
}

Joint* Box2dWorld::createRevoluteJoint(const RevoluteJointDef& def) {
    if (!canJoin(def.bodyA, def.bodyB)) return nullptr;
    b2RevoluteJointDef jointDef;
    // Initialize takes the bodies' present relative angle as zero, so the limits below are
    // measured from the pose at creation.
    jointDef.Initialize(&owned(def.bodyA)->b2(), &owned(def.bodyB)->b2(), toB2(def.worldAnchor));
    jointDef.enableLimit = def.enableLimit;
    // Swapped bounds are put in order: lower 0.5 with upper -0.5 becomes -0.5 to 0.5.
    jointDef.lowerAngle = static_cast<float>(std::min(def.lowerAngle, def.upperAngle));
    jointDef.upperAngle = static_cast<float>(std::max(def.lowerAngle, def.upperAngle));
    jointDef.enableMotor = def.enableMotor;
    jointDef.motorSpeed = static_cast<float>(def.motorSpeed);
    jointDef.maxMotorTorque = static_cast<float>(def.maxMotorTorque);
    return adopt(JointKind::Revolute, jointDef);
}

Joint* Box2dWorld::createPrismaticJoint(const PrismaticJointDef& def) {
    if (!canJoin(def.bodyA, def.bodyB)) return nullptr;
    b2Vec2 axis = toB2(def.worldAxis);
    // Normalize scales the axis in place and returns its former length: (3, 4) becomes (0.6, 0.8)
    // and returns 5. A near-zero axis returns 0.
    const bool hasDirection = axis.Normalize() > b2_epsilon;
    assert(hasDirection && "a prismatic joint needs a non-zero axis");
    // With asserts compiled out, a joint without a direction slides along the y axis.
    if (!hasDirection) axis.Set(0, 1);
    b2PrismaticJointDef jointDef;
    jointDef.Initialize(&owned(def.bodyA)->b2(), &owned(def.bodyB)->b2(), toB2(def.worldAnchor),
                        axis);
    jointDef.enableLimit = def.enableLimit;
    jointDef.lowerTranslation =
        static_cast<float>(std::min(def.lowerTranslation, def.upperTranslation));
    jointDef.upperTranslation =
        static_cast<float>(std::max(def.lowerTranslation, def.upperTranslation));
    jointDef.enableMotor = def.enableMotor;
    jointDef.motorSpeed = static_cast<float>(def.motorSpeed);
    jointDef.maxMotorForce = static_cast<float>(def.maxMotorForce);
    return adopt(JointKind::Prismatic, jointDef);
}

Joint* Box2dWorld::createWeldJoint(const WeldJointDef& def) {
    if (!canJoin(def.bodyA, def.bodyB)) return nullptr;
    b2WeldJointDef jointDef;
    jointDef.Initialize(&owned(def.bodyA)->b2(), &owned(def.bodyB)->b2(), toB2(def.worldAnchor));
    return adopt(JointKind::Weld, jointDef);
}

void Box2dWorld::destroyJoint(Joint* joint) {
    Box2dJoint* wrapper = owned(joint);
    // A joint doomed through its body has no queue entry of its own; it goes when the body is
    // destroyed.
    if (!wrapper || wrapper->isDoomed()) return;
    if (isLocked()) {
        doomJoint(*wrapper);
        m_deferred.push_back({.kind = DeferredChange::Kind::DestroyJoint, .joint = wrapper});
        return;
    }
    // Removing a joint fires no contact callbacks, so no flush has to follow.
    destroyJointNow(*wrapper);
}

void Box2dWorld::destroyJointNow(Box2dJoint& joint) {
    // Box2D calls no destruction listener for an explicit DestroyJoint.
    m_world.DestroyJoint(&joint.b2());
    forgetJoint(joint);
}

// Box2D also reaches this in the middle of destroying a body, so it touches only this world's own
// records and does not call back into Box2D.
void Box2dWorld::forgetJoint(Box2dJoint& joint) {
    std::erase_if(m_deferred, [&](const DeferredChange& change) { return change.joint == &joint; });
    if (joint.isDoomed()) --m_doomedJoints;
    m_joints.erase(&joint);
}

// The listener is not owned and must outlive its registration; null switches the reports off.
void Box2dWorld::setContactListener(ContactListener* listener) { m_listener = listener; }

void Box2dWorld::clearForces() { m_world.ClearForces(); }

Body* Box2dWorld::firstBody() const {
    // The cast picks the overload that returns a non-const b2Body, which firstLiveBody needs.
    return firstLiveBody(const_cast<b2World&>(m_world).GetBodyList());
}

int Box2dWorld::bodyCount() const { return m_world.GetBodyCount() - m_doomedBodies; }

int Box2dWorld::jointCount() const { return static_cast<int>(m_joints.size()) - m_doomedJoints; }

bool Box2dWorld::isStepping() const { return m_stepping; }

Vec2 Box2dWorld::gravity() const { return fromB2(m_world.GetGravity()); }

}  // namespace fw::physics
