#pragma once
// Box2D's listener interfaces, forwarded to the world wrapper that owns them.

#include <box2d/box2d.h>

namespace fw::physics {

class Box2dWorld;

class Box2dContactAdapter final : public b2ContactListener {
public:
    explicit Box2dContactAdapter(Box2dWorld& world) : m_world(world) {}
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

private:
    Box2dWorld& m_world;
};

/// Told by Box2D about the joints it destroys along with a body.
class Box2dDestructionAdapter final : public b2DestructionListener {
public:
    explicit Box2dDestructionAdapter(Box2dWorld& world) : m_world(world) {}
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture*) override {}

private:
    Box2dWorld& m_world;
};

}  // namespace fw::physics
