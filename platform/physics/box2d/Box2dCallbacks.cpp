/*
 * Turns Box2D's contact begin and end calls into one world call told apart by a flag, and has the
 * world drop joints that Box2D destroys itself.
 */
#include "platform/physics/box2d/Box2dCallbacks.h"

#include "platform/physics/box2d/Box2dJoint.h"
#include "platform/physics/box2d/Box2dWorld.h"

namespace fw::physics {

void Box2dContactAdapter::BeginContact(b2Contact* contact) {
    m_world.reportContact(*contact, true);
}

void Box2dContactAdapter::EndContact(b2Contact* contact) { m_world.reportContact(*contact, false); }

void Box2dDestructionAdapter::SayGoodbye(b2Joint* joint) {
    if (Box2dJoint* wrapper = Box2dJoint::of(joint)) m_world.forgetJoint(*wrapper);
}

}  // namespace fw::physics
