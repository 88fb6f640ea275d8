/*
 * Declares the physics world behind the game's World interface. Destructions, transforms and new
 * fixtures can wait in one queue, which is emptied after a step or after a body is destroyed
 * outside one. Objects waiting for destruction stay registered, so callbacks can still refer to
 * them, but they are left out of the counts.
 */
#pragma once
// World over a b2World. Owns the Body and Joint wrappers and queues the changes Box2D refuses
// while it is locked.

#include <box2d/box2d.h>

#include <deque>
#include <memory>
#include <unordered_map>

#include "platform/physics/box2d/Box2dBody.h"
#include "platform/physics/box2d/Box2dCallbacks.h"
#include "platform/physics/box2d/Box2dJoint.h"
#include "platform/physics/Physics.h"

namespace fw::physics {

class Box2dWorld final : public World {
public:
    Box2dWorld(Vec2 gravity, bool allowSleep);

    Body* createBody(const BodyDef& def) override;
    void destroyBody(Body* body) override;
    Joint* createRevoluteJoint(const RevoluteJointDef& def) override;
    Joint* createPrismaticJoint(const PrismaticJointDef& def) override;
    Joint* createWeldJoint(const WeldJointDef& def) override;
    void destroyJoint(Joint* joint) override;
    void setContactListener(ContactListener* listener) override;
    void step(double timeStep, int velocityIterations, int positionIterations) override;
    void clearForces() override;
    Body* firstBody() const override;
    int bodyCount() const override;
    int jointCount() const override;
    bool isStepping() const override;
    Vec2 gravity() const override;

    /// True while Box2D would abort on a change: inside step() or inside a listener callback
    /// (destroyBody calls EndContact from within Box2D's own bookkeeping).
    bool isLocked() const;
    // The two defer calls queue without testing the lock themselves; the entry is dropped if the
    // body is destroyed first.
    void deferCreateFixture(Box2dBody& body, const FixtureDef& def);
    void deferSetTransform(Box2dBody& body, Vec2 position, double angle);

    /// From the Box2D listener adapters.
    void reportContact(b2Contact& contact, bool begins);
    // Frees the wrapper, so the reference is dead on return.
    void forgetJoint(Box2dJoint& joint);

private:
    struct DeferredChange {
        enum class Kind { DestroyBody, DestroyJoint, SetTransform, CreateFixture };
        Kind kind;
        // Set for each kind except DestroyJoint, which sets joint instead. Stale entries are found
        // by comparing these two pointers.
        Box2dBody* body = nullptr;
        Box2dJoint* joint = nullptr;
        Vec2 position{};
        double angle = 0;
        FixtureDef fixture{};
    };

    Box2dBody* owned(const Body* body) const;
    Box2dJoint* owned(const Joint* joint) const;
    bool canJoin(const Body* a, const Body* b) const;
    Joint* adopt(JointKind kind, const b2JointDef& def);
    void doomBody(Box2dBody& body);
    void doomJoint(Box2dJoint& joint);
    void destroyBodyNow(Box2dBody& body);
    void destroyJointNow(Box2dJoint& joint);
    void forgetBody(Box2dBody& body);
    void flushDeferred();

    // Declared first and so destroyed last: the wrappers below hold references to objects that
    // live inside it.
    b2World m_world;
    Box2dContactAdapter m_contactAdapter{*this};
    Box2dDestructionAdapter m_destructionAdapter{*this};
    ContactListener* m_listener = nullptr;
    std::unordered_map<const Body*, std::unique_ptr<Box2dBody>> m_bodies;
    std::unordered_map<const Joint*, std::unique_ptr<Box2dJoint>> m_joints;
    std::deque<DeferredChange> m_deferred;
    // Objects marked doomed but not yet destroyed, subtracted from the totals in bodyCount() and
    // jointCount().
    int m_doomedBodies = 0;
    int m_doomedJoints = 0;
    // Above zero during a listener call. It is needed besides Box2D's own lock, which is not set
    // when destroyBody causes an EndContact outside a step.
    int m_callbackDepth = 0;
    bool m_stepping = false;
};

}  // namespace fw::physics
