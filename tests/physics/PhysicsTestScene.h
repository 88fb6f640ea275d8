/*
 * Builds a world, fills it with bodies of one fixture each and moves it on in fixed steps of a
 * sixtieth of a second. The y axis points down, so positive gravity makes things fall. The caller
 * owns the world through a unique_ptr, while the body helpers return plain pointers to what the
 * world created.
 */
#pragma once
// Small scenes shared by the physics tests.

#include <functional>
#include <memory>

#include "platform/physics/Physics.h"

namespace fw::physics::testing {

constexpr double STEP = 1.0 / 60.0;
constexpr double GRAVITY = 10.0;

inline std::unique_ptr<World> makeWorld(double gravity = GRAVITY) {
    return createWorld({0, gravity}, true);
}

inline void stepFor(World& world, int steps) {
    for (int i = 0; i < steps; ++i) world.step(STEP, 8, 3);
}

inline FixtureDef circle(double radius, double density, int groupIndex = 0) {
    FixtureDef def;
    def.shape = FixtureDef::Shape::Circle;
    def.radius = radius;
    def.density = density;
    def.groupIndex = groupIndex;
    return def;
}

inline Body* addBox(World& world, BodyKind kind, Vec2 position, double halfWidth, double halfHeight,
                    double density = 1, void* userData = nullptr) {
    Body* body = world.createBody({.kind = kind, .position = position, .userData = userData});
    // The shape is left at the default of FixtureDef, which the box sizes depend on.
    FixtureDef box;
    box.halfWidth = halfWidth;
    box.halfHeight = halfHeight;
    box.density = density;
    body->createFixture(box);
    return body;
}

inline Body* addBall(World& world, Vec2 position, double radius = 0.5, int groupIndex = 0,
                     void* userData = nullptr) {
    Body* body =
        world.createBody({.kind = BodyKind::Dynamic, .position = position, .userData = userData});
    // Density is fixed at 1, so the default ball of radius 0.5 has a mass of about 0.785.
    body->createFixture(circle(radius, 1, groupIndex));
    return body;
}

/// Static flat ground: its top face at y = `top`.
inline Body* addGround(World& world, double top) {
    // The centre lies half a height below the face: top 10 gives a centre at y = 10.5.
    return addBox(world, BodyKind::Static, {0, top + 0.5}, 50, 0.5, 0);
}

/// Forwards contact callbacks to whatever the test plugs in.
struct LambdaListener : ContactListener {
    // The empty lambdas let a test set just one callback, since calling an empty std::function
    // would throw.
    std::function<void(Contact&)> onBegin = [](Contact&) {};
    std::function<void(Contact&)> onEnd = [](Contact&) {};
    void BeginContact(Contact& contact) override { onBegin(contact); }
    void EndContact(Contact& contact) override { onEnd(contact); }
};

inline bool involves(const Contact& contact, const Body* body) {
    return contact.bodyA == body || contact.bodyB == body;
}

}  // namespace fw::physics::testing
