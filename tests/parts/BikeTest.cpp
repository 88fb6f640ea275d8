// The bike on its own: built into a one-board world from its context alone, with no game root,
// no screens and no runner.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "code/Bike.h"
#include "code/BodyTag.h"
#include "code/RaceContext.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/headless/sound/RecordingSoundSystem.h"

namespace fw {
namespace {

constexpr int WORLD_SCALE = 30;
constexpr physics::Vec2 START{5, 5};

struct BikeOnABoard : ::testing::Test {
    HeadlessHost clock{{1280, 720}};
    Catalog catalog{FROSTWHEEL_ASSETS_DIR};
    RecordingSoundSystem sound{catalog.sounds(), clock};
    bool soundOn = true;
    std::vector<physics::Body*> dinamicObjects;
    bool frozen = false;
    BodyTagPool tags;
    std::vector<bool> banners;
    std::unique_ptr<physics::World> world = physics::createWorld({0, 9}, true);
    Clip::Ptr container = Clip::create("level");
    std::unique_ptr<Bike> bike;

    void SetUp() override {
        // One long board just below the wheels.
        physics::BodyDef ground;
        ground.userData = &tags.add(nullptr, tags::TERRAIN);
        physics::FixtureDef board;
        board.halfWidth = 40;
        board.halfHeight = 0.5;
        board.center = {START.x, START.y + 1.6};
        world->createBody(ground)->createFixture(board);

        RaceContext race{catalog,
                         sound,
                         soundOn,
                         dinamicObjects,
                         tags,
                         [this] { return frozen; },
                         [this](bool flag) { banners.push_back(flag); }};
        bike = std::make_unique<Bike>(*world, WORLD_SCALE, container, race);
        bike->setProperties(START, "Motocicleta0", 0, 17);
    }
    void ride(int ticks, bool throttle) {
        for (int i = 0; i < ticks; ++i) {
            bike->getKeys({.keys = {.isUp = throttle}});
            world->step(1.0 / 30, 8, 3);
            world->clearForces();
        }
    }
    int playsOf(const std::string& name) const {
        int n = 0;
        for (const SoundLogEntry& e : sound.log()) n += e.op == "play" && e.className == name;
        return n;
    }
};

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
