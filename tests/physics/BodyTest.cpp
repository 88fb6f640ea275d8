#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "tests/physics/PhysicsTestScene.h"

using namespace fw::physics;
using namespace fw::physics::testing;

namespace {

struct WakeCase {
    const char* name;
    std::function<void(Body&)> poke;
    std::function<bool(const Body&)> acted;  ///< checked after one more step
    friend void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }
};

class BodyAsleep : public ::testing::TestWithParam<WakeCase> {};

// The bike rests on the ground long enough to fall asleep at the start line; the first input of
// the race must reach it.
TEST_P(BodyAsleep, WakesAndActsWhenPoked) {
    auto world = makeWorld();
    addGround(*world, 10);
    Body* ball = addBall(*world, {0, 9.5});
    for (int i = 0; i < 600 && ball->isAwake(); ++i) world->step(STEP, 8, 3);
    ASSERT_FALSE(ball->isAwake());

    GetParam().poke(*ball);
    EXPECT_TRUE(ball->isAwake());
    world->step(STEP, 8, 3);
    EXPECT_TRUE(GetParam().acted(*ball));
}

INSTANTIATE_TEST_SUITE_P(
    Pokes, BodyAsleep,
    ::testing::Values(WakeCase{"ZeroSpin", [](Body& b) { b.setAngularVelocity(0); },
                               [](const Body& b) { return b.isAwake(); }},
                      WakeCase{"Torque", [](Body& b) { b.applyTorque(50); },
                               [](const Body& b) { return b.angularVelocity() > 0.1; }},
                      WakeCase{"Force",
                               [](Body& b) {
                                   b.applyForce({100, 0}, b.worldCenter());
                               },
                               [](const Body& b) { return b.linearVelocity().x > 0.1; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Body, OrientedBoxSitsWhereItsDefinitionSays) {
    auto world = makeWorld();
    Body* body = world->createBody({.kind = BodyKind::Dynamic, .position = {1, 2}});
    // A 2 x 0.5 block centred 3 units to the right of the body, stood on its end.
    body->createFixture({.shape = FixtureDef::Shape::Box,
                         .halfWidth = 1,
                         .halfHeight = 0.25,
                         .center = {3, 0},
                         .angle = 1.5707963267948966,
                         .density = 1});
    EXPECT_NEAR(body->worldCenter().x, 4, 1e-5);
    EXPECT_NEAR(body->worldCenter().y, 2, 1e-5);
    EXPECT_NEAR(body->mass(), 1.0, 1e-5);

    addGround(*world, 10);
    stepFor(*world, 240);
    EXPECT_NEAR(body->worldCenter().y, 9, 0.05);  // standing: one half-length above the ground
}

}  // namespace
