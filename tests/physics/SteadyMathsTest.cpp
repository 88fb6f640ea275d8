// The simulation's own sines and cosines: accurate, and the ones Box2D really uses, so a ride is
// the same in every build of the game.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/physics/SteadyMaths.h"
#include "tests/physics/PhysicsTestScene.h"

namespace fw {
namespace {

/// Distance between two floats in units in the last place.
long ulpsApart(float a, float b) {
    auto ordered = [](float f) {
        std::int32_t i;
        std::memcpy(&i, &f, sizeof i);
        return i < 0 ? std::numeric_limits<std::int32_t>::min() - i : i;
    };
    return std::labs(static_cast<long>(ordered(a)) - ordered(b));
}

TEST(SteadyMaths, SineAndCosineAreWithinAUnitInTheLastPlace) {
    // Every angle a ride meets, from the wheel's thousands of turns down to the tiniest tilt.
    std::vector<float> angles = {0.0f, -0.0f, 1e-30f, 1e-7f, 0.5f, 0.785398f, 1.5707964f, 3.1415927f, -2.0f,
                                 100.0f, 12345.678f, -98765.43f, 999999.0f};
    for (float x = -40.0f; x < 40.0f; x += 0.0137f) angles.push_back(x);
    for (float x : angles) {
        SCOPED_TRACE(x);
        float s, c;
        steady::sincosf(x, &s, &c);
        EXPECT_LE(ulpsApart(steady::sinf(x), static_cast<float>(std::sin(static_cast<double>(x)))), 1);
        EXPECT_LE(ulpsApart(steady::cosf(x), static_cast<float>(std::cos(static_cast<double>(x)))), 1);
        EXPECT_EQ(s, steady::sinf(x));
        EXPECT_EQ(c, steady::cosf(x));
    }
    EXPECT_TRUE(std::signbit(steady::sinf(-0.0f)));
    EXPECT_TRUE(std::isnan(steady::sinf(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(steady::cosf(std::numeric_limits<float>::quiet_NaN())));
}

TEST(SteadyMaths, AngleOfAVectorInEveryQuadrantAndOnTheAxes) {
    const double pi = std::acos(-1.0);
    struct Case { double y, x, angle; };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 1, pi / 4}, Case{1, 0, pi / 2}, Case{1, -1, 3 * pi / 4},
                          Case{0, -1, pi}, Case{-1, -1, -3 * pi / 4}, Case{-1, 0, -pi / 2}, Case{-1, 1, -pi / 4},
                          Case{0, 0, 0}, Case{3, 4, std::atan2(3.0, 4.0)}, Case{-7, 0.25, std::atan2(-7.0, 0.25)}}) {
        EXPECT_NEAR(steady::atan2(c.y, c.x), c.angle, 4e-16) << c.y << ", " << c.x;
    }
    for (double t = -3.1; t < 3.1; t += 0.001)
        EXPECT_NEAR(steady::atan2(std::sin(t), std::cos(t)), t, 1e-15) << t;
    EXPECT_TRUE(std::isnan(steady::atan2(std::nan(""), 1)));
}

// The C library's sine differs from the game's for some angles; Box2D must turn bodies with the
// game's, or the desktop and the browser would simulate different rides.
TEST(SteadyMaths, BoxTwoDTurnsBodiesWithTheGamesOwnSines) {
    using SineFn = float (*)(float);
    auto librarySine = reinterpret_cast<SineFn>(dlsym(RTLD_NEXT, "sinf"));
    std::vector<float> angles = {0.3f, -1.2f, 2.5f, 40.0f};
    for (float x = 0.001f; librarySine && x < 200.0f && angles.size() < 12; x *= 1.0007f)
        if (librarySine(x) != steady::sinf(x)) angles.push_back(x);

    auto world = physics::testing::makeWorld(0);
    physics::Body* hub = physics::testing::addBox(*world, physics::BodyKind::Static, {0, 0}, 0.1, 0.1, 0);
    physics::Body* arm = physics::testing::addBall(*world, {0, 0});
    physics::Joint* pin = world->createRevoluteJoint({.bodyA = hub, .bodyB = arm, .worldAnchor = {1, 0}});
    for (float x : angles) {
        SCOPED_TRACE(x);
        arm->setTransform({0, 0}, x);
        // The pin sits one unit out along the arm: exactly (cos, sin) of the arm's angle.
        EXPECT_EQ(static_cast<float>(pin->anchorB().x), steady::cosf(x));
        EXPECT_EQ(static_cast<float>(pin->anchorB().y), steady::sinf(x));
    }
}

}  // namespace
}  // namespace fw
