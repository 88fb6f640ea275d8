/*
 * Checks contact callbacks at two awkward moments: when one throws in the middle of stepping, and
 * when a touching body is destroyed between steps. Both tests fill in the callbacks of a
 * LambdaListener, let the world drive them, and then read the world's own counts and flags. Here y
 * grows downward, so a ball at rest has a smaller y than the ground it lies on.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

#include "tests/physics/PhysicsTestScene.h"

using namespace fw::physics;
using namespace fw::physics::testing;

namespace {

TEST(ContactListener, ThrowingListenerDoesNotBreakTheStep) {
    auto world = makeWorld();
    Body* ground = addGround(*world, 10);
    // The balls fall 1.5 and 5.5 units to their resting height of 9.5, so they land at different
    // times and in a known order.
    Body* first = addBall(*world, {0, 8});
    Body* second = addBall(*world, {3, 4});
    std::vector<Body*> landed;
    LambdaListener listener;
    listener.onBegin = [&](Contact& c) {
        landed.push_back(c.bodyA == ground ? c.bodyB : c.bodyA);
        throw std::runtime_error("listener failure");
    };
    world->setContactListener(&listener);

    stepFor(*world, 180);

    // The second landing is recorded only if the throw at the first one neither stopped the
    // stepping nor cut off later callbacks.
    ASSERT_EQ(landed.size(), 2u);
    EXPECT_EQ(landed[0], first);
    EXPECT_EQ(landed[1], second);
    EXPECT_FALSE(world->isStepping());
    EXPECT_NEAR(second->position().y, 9.5, 0.05);
    EXPECT_NE(world->createBody({}), nullptr);  // the world is not left locked
}

struct SensorDestroyCase {
    const char* name;
    bool destroySensor;
    friend void PrintTo(const SensorDestroyCase& c, std::ostream* os) { *os << c.name; }
};

class ContactListenerOnDestroy : public ::testing::TestWithParam<SensorDestroyCase> {};

// Pickups are sensors; removing either side must end the contact right away, and the game must
// still be able to read the body being destroyed while it handles that.
TEST_P(ContactListenerOnDestroy, EndsTouchingSensorContactInDestroyBody) {
    // Without gravity the ball stays at the sensor's centre, so only the destruction can end the
    // contact.
    auto world = makeWorld(0);
    int sensorTag = 1;
    int ballTag = 2;
    Body* sensor =
        world->createBody({.kind = BodyKind::Static, .position = {0, 0}, .userData = &sensorTag});
    FixtureDef area;
    area.halfWidth = 2;
    area.halfHeight = 2;
    area.sensor = true;
    sensor->createFixture(area);
    Body* ball = addBall(*world, {0, 0}, 0.5, 0, &ballTag);
    int begins = 0;
    LambdaListener listener;
    listener.onBegin = [&](Contact&) { ++begins; };
    world->setContactListener(&listener);
    stepFor(*world, 2);
    ASSERT_EQ(begins, 1);

    Body* doomed = GetParam().destroySensor ? sensor : ball;
    int ends = 0;
    listener.onEnd = [&](Contact& c) {
        ++ends;
        ASSERT_TRUE(involves(c, sensor) && involves(c, ball));
        // Which body is A is not taken for granted; each flag is picked by comparing pointers.
        EXPECT_EQ(c.bodyA == sensor ? c.sensorA : c.sensorB, true);
        EXPECT_EQ(c.bodyA == ball ? c.sensorA : c.sensorB, false);
        EXPECT_EQ(doomed->userData(), GetParam().destroySensor ? &sensorTag : &ballTag);
    };
    world->destroyBody(doomed);

    EXPECT_EQ(ends, 1);
    EXPECT_EQ(world->bodyCount(), 1);
    // Further steps must not report the same end a second time.
    stepFor(*world, 2);
    EXPECT_EQ(ends, 1);
}

INSTANTIATE_TEST_SUITE_P(Sides, ContactListenerOnDestroy,
                         ::testing::Values(SensorDestroyCase{"Ball", false},
                                           SensorDestroyCase{"Sensor", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
