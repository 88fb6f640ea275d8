// Stepping, contact reports and the changes held back while Box2D is locked.

#include <cstdio>
#include <exception>

#include "platform/physics/box2d/Box2dConvert.h"
#include "platform/physics/box2d/Box2dWorld.h"

namespace fw::physics {

bool Box2dWorld::isLocked() const { return m_world.IsLocked() || m_callbackDepth > 0; }

void Box2dWorld::step(double timeStep, int velocityIterations, int positionIterations) {
    // A step asked for from inside a callback would re-enter Box2D's solver.
    if (isLocked()) return;
    m_stepping = true;
    m_world.Step(static_cast<float>(timeStep), velocityIterations, positionIterations);
    m_stepping = false;
    flushDeferred();
}

void Box2dWorld::reportContact(b2Contact& contact, bool begins) {
    if (!m_listener) return;
    const b2Fixture* fixtureA = contact.GetFixtureA();
    const b2Fixture* fixtureB = contact.GetFixtureB();
    Contact report{.bodyA = Box2dBody::of(fixtureA->GetBody()),
                   .bodyB = Box2dBody::of(fixtureB->GetBody()),
                   .sensorA = fixtureA->IsSensor(),
                   .sensorB = fixtureB->IsSensor()};
    ++m_callbackDepth;
    // An exception unwinding through Box2D's solver would leave the world locked and half
    // updated; the game loses this one report instead.
    try {
        if (begins) {
            m_listener->BeginContact(report);
        } else {
            m_listener->EndContact(report);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "physics: contact listener threw: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "physics: contact listener threw a non-standard exception\n");
    }
    --m_callbackDepth;
}

void Box2dWorld::doomBody(Box2dBody& body) {
    body.markDoomed();
    ++m_doomedBodies;
    for (b2JointEdge* edge = body.b2().GetJointList(); edge; edge = edge->next) {
        if (Box2dJoint* joint = Box2dJoint::of(edge->joint)) doomJoint(*joint);
    }
}

void Box2dWorld::doomJoint(Box2dJoint& joint) {
    if (joint.isDoomed()) return;
    joint.markDoomed();
    ++m_doomedJoints;
}

void Box2dWorld::deferCreateFixture(Box2dBody& body, const FixtureDef& def) {
    m_deferred.push_back(
        {.kind = DeferredChange::Kind::CreateFixture, .body = &body, .fixture = def});
}

void Box2dWorld::deferSetTransform(Box2dBody& body, Vec2 position, double angle) {
    m_deferred.push_back({.kind = DeferredChange::Kind::SetTransform,
                          .body = &body,
                          .position = position,
                          .angle = angle});
}

void Box2dWorld::flushDeferred() {
    // Changes apply in the order they were asked for. Destroying a body purges the queued
    // changes of it and of its joints, so nothing here touches a destroyed object; callbacks
    // fired by a destruction append to the queue and are applied by this same loop.
    while (!m_deferred.empty()) {
        DeferredChange change = m_deferred.front();
        m_deferred.pop_front();
        switch (change.kind) {
            case DeferredChange::Kind::DestroyBody:
                destroyBodyNow(*change.body);
                break;
            case DeferredChange::Kind::DestroyJoint:
                destroyJointNow(*change.joint);
                break;
            case DeferredChange::Kind::SetTransform:
                change.body->b2().SetTransform(toB2(change.position),
                                               static_cast<float>(change.angle));
                break;
            case DeferredChange::Kind::CreateFixture:
                change.body->createFixtureNow(change.fixture);
                break;
        }
    }
}

}  // namespace fw::physics
