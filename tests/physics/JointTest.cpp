/*
 * Checks joints by building two bodies, linking them and reading the joint back. The motor and
 * limit tests take their input and expected result from a case, step the world for one and three
 * simulated seconds, and compare the joint's reading with the body's own motion. The last test
 * takes no step, because it looks only at which motor settings a joint keeps.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "tests/physics/PhysicsTestScene.h"

using namespace fw::physics;
using namespace fw::physics::testing;

namespace {

struct MotorCase {
    const char* name;
    double maxMotorTorque;
    double expectedSpin;
    friend void PrintTo(const MotorCase& c, std::ostream* os) { *os << c.name; }
};

class JointRevoluteMotor : public ::testing::TestWithParam<MotorCase> {};

// A released throttle sets speed 0 and torque 0: the wheel must coast, not lock up.
TEST_P(JointRevoluteMotor, BrakesOnlyWithTorque) {
    // With no gravity and a static hub, the motor is the one thing that can change the wheel's
    // spin.
    auto world = makeWorld(0);
    Body* hub = addBox(*world, BodyKind::Static, {0, 0}, 0.1, 0.1, 0);
    Body* wheel = addBall(*world, {0, 0});
    Joint* axle = world->createRevoluteJoint({.bodyA = hub,
                                              .bodyB = wheel,
                                              .worldAnchor = {0, 0},
                                              .enableMotor = true,
                                              .motorSpeed = 0,
                                              .maxMotorTorque = GetParam().maxMotorTorque});
    ASSERT_EQ(axle->kind(), JointKind::Revolute);
    // The spin is given after the joint exists, so the motor with target speed 0 has something to
    // brake.
    wheel->setAngularVelocity(10);

    stepFor(*world, 60);

    // The wheel's moment of inertia is about 0.098, so a torque of 1000 could take away about 170
    // rad/s in one step and stops a spin of 10 at once. With torque 0 the 10 must survive all 60
    // steps.
    EXPECT_NEAR(wheel->angularVelocity(), GetParam().expectedSpin, 0.01);
    // For a revolute joint jointTranslation gives an angle. The hub does not turn, so it equals
    // the wheel's own.
    EXPECT_NEAR(axle->jointTranslation(), wheel->angle(), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Torques, JointRevoluteMotor,
                         ::testing::Values(MotorCase{"NoTorqueCoasts", 0, 10},
                                           MotorCase{"TorqueBrakes", 1000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SlideCase {
    const char* name;
    Vec2 axis;
    double expectedTranslation;
    friend void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }
};

class JointPrismaticLimits : public ::testing::TestWithParam<SlideCase> {};

// Gravity pulls the slider down (+y); whichever way the axis points, it stops at the limit on
// that side, measured along the axis whatever the axis' length.
TEST_P(JointPrismaticLimits, HoldTheSliderInRange) {
    const SlideCase& c = GetParam();
    auto world = makeWorld();
    Body* rail = addBox(*world, BodyKind::Static, {0, 0}, 0.1, 0.1, 0);
    Body* slider = addBox(*world, BodyKind::Dynamic, {0, 0}, 0.3, 0.3);
    // The limits are uneven, so a swapped or mirrored range would show in the result.
    Joint* joint = world->createPrismaticJoint({.bodyA = rail,
                                                .bodyB = slider,
                                                .worldAnchor = {0, 0},
                                                .worldAxis = c.axis,
                                                .enableLimit = true,
                                                .lowerTranslation = -1,
                                                .upperTranslation = 2});

    // Falling 2 units takes about 0.63 s, so after 3 s the slider has long been resting on its
    // limit.
    stepFor(*world, 180);

    EXPECT_NEAR(joint->jointTranslation(), c.expectedTranslation, 0.02);
    // The translation is turned back into world y by the sign of the axis. Up gives -1 * -1 = 1
    // and Down gives 2 * 1 = 2, so the slider ends below its start in each case. For LongAxisDown
    // the result is 2 as well, not 2 times the axis length of 5.
    EXPECT_NEAR(slider->position().y, c.expectedTranslation * (c.axis.y > 0 ? 1 : -1), 0.02);
    EXPECT_NEAR(slider->position().x, 0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Axes, JointPrismaticLimits,
                         ::testing::Values(SlideCase{"Down", {0, 1}, 2},
                                           SlideCase{"LongAxisDown", {0, 5}, 2},
                                           SlideCase{"Up", {0, -1}, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Joint, MotorLimitsApplyOnlyToTheirKind) {
    auto world = makeWorld(0);
    Body* a = addBox(*world, BodyKind::Dynamic, {0, 0}, 0.5, 0.5);
    Body* b = addBox(*world, BodyKind::Dynamic, {1, 0}, 0.5, 0.5);
    Joint* revolute = world->createRevoluteJoint({.bodyA = a, .bodyB = b, .worldAnchor = {0.5, 0}});
    Joint* prismatic =
        world->createPrismaticJoint({.bodyA = a, .bodyB = b, .worldAnchor = {0.5, 0}});
    // Both setters are called on both joints with different numbers, so a value stored in the
    // wrong place would be seen. The setting that does not belong to the kind is ignored and reads
    // back as 0.
    revolute->setMaxMotorTorque(7);
    revolute->setMaxMotorForce(9);
    prismatic->setMaxMotorTorque(7);
    prismatic->setMaxMotorForce(9);
    EXPECT_EQ(revolute->maxMotorTorque(), 7);
    EXPECT_EQ(revolute->maxMotorForce(), 0);
    EXPECT_EQ(prismatic->maxMotorTorque(), 0);
    EXPECT_EQ(prismatic->maxMotorForce(), 9);
}

}  // namespace
