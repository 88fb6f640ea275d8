/*
 * Drives whole worlds through landings, collision groups, destruction, replay and changes
 * requested in mid-step, then checks positions and the counts of bodies and joints. The plain
 * tests build a scene, step it and read it back. The mid-step tests share HangingScene, whose
 * onLanding runs a piece of code inside a contact callback, so the same counts can be checked both
 * while the world is stepping and after the step has ended. Gravity pulls toward larger y, so
 * bodies land on the smaller-y face of what lies below.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "tests/physics/PhysicsTestScene.h"

using namespace fw::physics;
using namespace fw::physics::testing;

namespace {

struct LandingCase {
    const char* name;
    FixtureDef::Shape fallingShape;
    double groundHalfHeight;
    double startSpeed;
    friend void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }
};

class WorldLanding : public ::testing::TestWithParam<LandingCase> {};

// Level boards are often flat boxes; a zero thickness must neither let bodies through nor abort.
TEST_P(WorldLanding, RestsOnFlatStaticBox) {
    const LandingCase& c = GetParam();
    auto world = makeWorld();
    addBox(*world, BodyKind::Static, {0, 10}, 20, c.groundHalfHeight, 0);
    Body* falling = c.fallingShape == FixtureDef::Shape::Circle
                        ? addBall(*world, {0, 0}, 0.5)
                        : addBox(*world, BodyKind::Dynamic, {0, 0}, 1, 0, 1);
    falling->setLinearVelocity({0, c.startSpeed});

    stepFor(*world, 240);

    const double restingHalfHeight = c.fallingShape == FixtureDef::Shape::Circle ? 0.5 : 0.0;
    // A circle of radius 0.5 on the flat ground rests at 10 - 0 - 0.5 = 9.5, the flat box on the
    // thick ground at 10 - 0.5 - 0 = 9.5.
    EXPECT_NEAR(falling->position().y, 10 - c.groundHalfHeight - restingHalfHeight, 0.05);
    // A box of zero height has no area to multiply by its density, yet the dynamic body must still
    // end up with mass.
    EXPECT_GT(falling->mass(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WorldLanding,
    ::testing::Values(LandingCase{"CircleOnZeroHeightBox", FixtureDef::Shape::Circle, 0, 0},
                      LandingCase{"FastCircleOnZeroHeightBox", FixtureDef::Shape::Circle, 0, 200},
                      LandingCase{"FlatDynamicBoxOnZeroHeightBox", FixtureDef::Shape::Box, 0, 0},
                      LandingCase{"FlatDynamicBoxOnThickBox", FixtureDef::Shape::Box, 0.5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(World, NegativeGroupPassesThroughItselfButHitsGroupZero) {
    auto world = makeWorld(0);
    Body* mover = addBall(*world, {0, 0}, 0.5, -1);
    Body* sameGroup = addBall(*world, {2, 0}, 0.5, -1);
    addBox(*world, BodyKind::Static, {6, 0}, 0.5, 5, 0);
    int sameGroupContacts = 0;
    LambdaListener listener;
    listener.onBegin = [&](Contact& c) { sameGroupContacts += involves(c, sameGroup); };
    world->setContactListener(&listener);
    mover->setLinearVelocity({5, 0});

    stepFor(*world, 120);

    EXPECT_EQ(sameGroupContacts, 0);
    EXPECT_DOUBLE_EQ(sameGroup->position().x, 2);
    EXPECT_LT(mover->position().x, 5.0 + 0.01);  // stopped by the wall's left face at x = 5.5
    // Two balls of radius 0.5 would meet with the mover at x = 1, so getting past 3 means it went
    // right through.
    EXPECT_GT(mover->position().x, 3.0);
}

TEST(World, DestroyBodyDropsItsJoints) {
    auto world = makeWorld();
    Body* frame = addBox(*world, BodyKind::Dynamic, {0, 0}, 1, 0.2);
    Body* wheel = addBall(*world, {1, 0});
    Body* seat = addBox(*world, BodyKind::Dynamic, {0, -1}, 0.5, 0.2);
    Joint* axle =
        world->createRevoluteJoint({.bodyA = frame, .bodyB = wheel, .worldAnchor = {1, 0}});
    world->createWeldJoint({.bodyA = frame, .bodyB = seat, .worldAnchor = {0, -0.5}});
    ASSERT_EQ(world->jointCount(), 2);
    ASSERT_EQ(axle->bodyB(), wheel);

    // Both joints hang on the frame, so both go with it while the wheel and the seat stay.
    world->destroyBody(frame);

    EXPECT_EQ(world->jointCount(), 0);
    EXPECT_EQ(world->bodyCount(), 2);
    world->destroyBody(wheel);
    world->destroyBody(seat);
    EXPECT_EQ(world->bodyCount(), 0);
    EXPECT_EQ(world->firstBody(), nullptr);
}

TEST(World, BodyListWalksEveryBody) {
    auto world = makeWorld();
    int tags[3] = {0, 1, 2};
    // Each body carries the address of its own tag, so the walk can tell the bodies apart without
    // relying on their order.
    for (int& tag : tags) addBall(*world, {tag * 2.0, 0}, 0.5, 0, &tag);
    int seen[3] = {};
    int walked = 0;
    for (Body* body = world->firstBody(); body; body = body->next(), ++walked) {
        ++seen[*static_cast<int*>(body->userData())];
    }
    EXPECT_EQ(walked, 3);
    EXPECT_EQ(seen[0] + seen[1] + seen[2], 3);
    EXPECT_TRUE(seen[0] == 1 && seen[1] == 1 && seen[2] == 1);
}

// Runs one fixed scene and returns the bits of each body's x, y and angle after each step: 10
// bodies, 3 values and 500 steps make 15000 entries. Bits rather than doubles make the comparison
// exact, down to the sign of a zero.
std::vector<std::uint64_t> runRecordedScene() {
    auto world = makeWorld();
    addGround(*world, 10);
    Body* frame = addBox(*world, BodyKind::Dynamic, {0, 7}, 1.2, 0.2);
    Body* rear = addBall(*world, {-1, 8}, 0.5);
    Body* front = addBall(*world, {1, 8}, 0.5);
    world->createRevoluteJoint({.bodyA = frame,
                                .bodyB = rear,
                                .worldAnchor = {-1, 8},
                                .enableMotor = true,
                                .motorSpeed = 8,
                                .maxMotorTorque = 40});
    world->createPrismaticJoint({.bodyA = frame,
                                 .bodyB = front,
                                 .worldAnchor = {1, 8},
                                 .worldAxis = {0.3, 1},
                                 .enableLimit = true,
                                 .lowerTranslation = -0.3,
                                 .upperTranslation = 0.3});
    for (int i = 0; i < 6; ++i) addBall(*world, {4.0 + i * 0.7, 2.0 - i}, 0.3);
    std::vector<std::uint64_t> trace;
    for (int step = 0; step < 500; ++step) {
        // The push changes direction every 50 steps: -30 at step 0, 30 at step 50, -30 again at
        // step 100.
        if (step % 50 == 0) frame->applyTorque(step % 100 ? 30 : -30);
        world->step(STEP, 8, 3);
        for (Body* body = world->firstBody(); body; body = body->next()) {
            trace.push_back(std::bit_cast<std::uint64_t>(body->position().x));
            trace.push_back(std::bit_cast<std::uint64_t>(body->position().y));
            trace.push_back(std::bit_cast<std::uint64_t>(body->angle()));
        }
    }
    return trace;
}

TEST(World, SameSceneReplaysBitForBit) {
    const std::vector<std::uint64_t> first = runRecordedScene();
    const std::vector<std::uint64_t> second = runRecordedScene();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second);
}

// A ball dropping onto the ground while a box hangs from a weld: the ball's first touch of the
// ground runs the case's change from inside the step, where Box2D itself would abort.
struct HangingScene {
    // Members are initialised from top to bottom, so the world must come first and the weld after
    // the two bodies it joins.
    std::unique_ptr<World> world = makeWorld();
    Body* ground = addGround(*world, 10);
    Body* ceiling = addBox(*world, BodyKind::Static, {20, 0}, 1, 0.1, 0);
    Body* hanging = addBox(*world, BodyKind::Dynamic, {20, 1}, 0.5, 0.5);
    Body* ball = addBall(*world, {0, 8});
    Joint* weld =
        world->createWeldJoint({.bodyA = ceiling, .bodyB = hanging, .worldAnchor = {20, 0.5}});
    LambdaListener listener;

    /// Steps until the ball first touches the ground, running `change` inside that callback.
    void onLanding(const std::function<void()>& change) {
        bool done = false;
        // `change` is copied into the callback, but `done` is captured by reference and lives only
        // as long as this call.
        listener.onBegin = [&, change](Contact& c) {
            // Keeps the change to a single run, even if the ball reports another touch before the
            // step is over.
            if (done || !involves(c, ball)) return;
            done = true;
            EXPECT_TRUE(world->isStepping());
            change();
        };
        world->setContactListener(&listener);
        for (int i = 0; i < 120 && !done; ++i) world->step(STEP, 8, 3);
        // The listener stays set on the world, so the callback that refers to the local `done` has
        // to be replaced before this method returns.
        listener.onBegin = [](Contact&) {};
        ASSERT_TRUE(done);
        EXPECT_FALSE(world->isStepping());
    }
};

// Counts by following the list, to be held against bodyCount(), so a body that is no longer
// counted but still linked shows up.
int walkedBodies(const World& world) {
    int count = 0;
    for (Body* body = world.firstBody(); body; body = body->next()) ++count;
    return count;
}

struct DuringStepCase {
    const char* name;
    bool destroyJointFirst;
    bool destroyBody;
    bool destroyJointAfter;
    friend void PrintTo(const DuringStepCase& c, std::ostream* os) { *os << c.name; }
};

class WorldDuringStep : public ::testing::TestWithParam<DuringStepCase> {};

TEST_P(WorldDuringStep, RemovalIsSeenAtOnceAndDoneAfterStep) {
    const DuringStepCase& c = GetParam();
    HangingScene scene;
    World& world = *scene.world;
    scene.onLanding([&] {
        if (c.destroyJointFirst) world.destroyJoint(scene.weld);
        if (c.destroyBody) world.destroyBody(scene.hanging);
        // Once the body has gone its weld has gone too, so in that case this call names a joint
        // already removed and must leave the count at 0.
        if (c.destroyJointAfter) world.destroyJoint(scene.weld);
        EXPECT_EQ(world.jointCount(), 0);
        // The scene starts with four bodies: ground, ceiling, hanging box and ball.
        EXPECT_EQ(world.bodyCount(), c.destroyBody ? 3 : 4);
        EXPECT_EQ(walkedBodies(world), world.bodyCount());
    });

    EXPECT_EQ(world.jointCount(), 0);
    EXPECT_EQ(world.bodyCount(), c.destroyBody ? 3 : 4);
    EXPECT_EQ(walkedBodies(world), world.bodyCount());
    stepFor(world, 60);
    // The box is read only where it still exists. It started at y = 1, so it has to fall more than
    // 2 units.
    if (!c.destroyBody) {
        EXPECT_GT(scene.hanging->position().y, 3);  // the weld really let go
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, WorldDuringStep,
                         ::testing::Values(DuringStepCase{"Joint", true, false, false},
                                           DuringStepCase{"JointThenItsBody", true, true, false},
                                           DuringStepCase{"BodyThenItsJoint", false, true, true},
                                           DuringStepCase{"Body", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(World, CreationDuringStepIsRefusedAndMovesWaitForTheStep) {
    HangingScene scene;
    World& world = *scene.world;
    const double massBefore = scene.ball->mass();
    scene.onLanding([&] {
        EXPECT_EQ(world.createBody({}), nullptr);
        EXPECT_EQ(
            world.createWeldJoint({.bodyA = scene.ball, .bodyB = scene.ground, .worldAnchor = {}}),
            nullptr);
        scene.ball->setTransform({-5, 2}, 0.5);
        scene.ball->createFixture(circle(0.5, 3));
        // The requested position is y = 2, so a value above 8 shows that the move has not been
        // applied yet.
        EXPECT_GT(scene.ball->position().y, 8);
    });

    EXPECT_DOUBLE_EQ(scene.ball->position().x, -5);
    EXPECT_DOUBLE_EQ(scene.ball->position().y, 2);
    EXPECT_NEAR(scene.ball->angle(), 0.5, 1e-6);
    // The added circle has the ball's size and three times its density: 1 + 3 = 4 times the mass.
    EXPECT_NEAR(scene.ball->mass(), 4 * massBefore, 1e-4);
    EXPECT_EQ(world.bodyCount(), 4);
    EXPECT_EQ(world.jointCount(), 1);
    EXPECT_NE(world.createBody({}), nullptr);
}

}  // namespace
