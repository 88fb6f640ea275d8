// The bike on its own: built into a one-board world from its context alone, with no game root,
// no screens and no runner.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/parts/BikeOnABoard.h"

namespace fw {
namespace {

using testing::BikeOnABoard;

TEST_F(BikeOnABoard, BuildsEveryPartWithItsTagsKeptByTheRacesPool) {
    EXPECT_EQ(world->bodyCount(), 1 + 10);
    EXPECT_EQ(world->jointCount(), 12);
    // Every part but the ballast carries a tag, and the pool owns them all.
    EXPECT_EQ(tags.size(), 1u + 9u);
    EXPECT_EQ(bike->bodyB2->userData(), nullptr);
    EXPECT_EQ(BodyTag::of(bike->frontWheel)->name, tags::FRONT_WHEEL);
    EXPECT_EQ(BodyTag::of(bike->backWheel)->nume, tags::WHEEL_GROUP);
    EXPECT_EQ(BodyTag::of(bike->bodyB)->name, tags::CHASSIS);
    EXPECT_EQ(BodyTag::of(bike->bodyB3)->name, tags::RIDER);
    EXPECT_EQ(BodyTag::of(bike->bodyB4)->name, tags::GROUND_SENSOR);
    EXPECT_EQ(BodyTag::of(bike->rearLink)->name, tags::HIDDEN_LINK);
    // The chassis, both wheels, the rider, the fork and the swing arm follow their bodies.
    EXPECT_EQ(dinamicObjects.size(), 6u);
    EXPECT_EQ(container->numChildren(), 6u);
}

TEST_F(BikeOnABoard, RidesForwardOnTheThrottle) {
    ride(30, false);  // settles on the board
    const double settled = bike->bodyB->position().x;
    ride(60, true);
    EXPECT_GT(bike->bodyB->position().x, settled + 3);
    EXPECT_LT(std::abs(bike->Rotation(bike->bodyB->angle())), 45);
}

TEST_F(BikeOnABoard, ReachesTheRestOfTheRaceOnlyThroughItsContext) {
    // A crash plays through the context's sound system, once.
    bike->detachBiker();
    bike->detachBiker();
    EXPECT_EQ(playsOf("CrashOm"), 1);
    // A full backward turn shows the praise banner through the context once the trick timer is full.
    for (int i = 0; i < 40; ++i) bike->getKeys({.keys = {}, .inAir = true});
    bike->bodyB->setTransform(bike->bodyB->position(), -170 * M_PI / 180);
    bike->getKeys({.keys = {}, .inAir = true});
    bike->bodyB->setTransform(bike->bodyB->position(), 170 * M_PI / 180);
    bike->getKeys({.keys = {}, .inAir = true});
    EXPECT_EQ(banners, std::vector<bool>{true});
    // A frozen race (the open promotion panel, a pause), read through the context, holds the controls.
    frozen = true;
    const double wheelSpin = bike->backWheel->angularVelocity();
    bike->getKeys({.keys = {.isUp = true}});
    EXPECT_EQ(bike->backWheel->angularVelocity(), wheelSpin);
}

}  // namespace
}  // namespace fw
