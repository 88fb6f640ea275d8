/*
 * Gives tests a fixture with a real bike standing over one long board, plus a recording sound
 * system and a headless clock. SetUp lays the board first and then builds the bike from a
 * RaceContext whose callbacks lead back to the fixture, so a test can freeze the race or read the
 * banners. ride() then moves bike and world together, tick by tick.
 */
#pragma once
// A bike on one long board in a world of its own, built from its context alone: no game root,
// no screens and no runner.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "code/Bike.h"
#include "code/BodyTag.h"
#include "code/RaceContext.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/headless/sound/RecordingSoundSystem.h"

namespace fw::testing {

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
    // Declared before the bike, so the bike is destroyed first, while its world still exists.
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
        // Y grows downwards. The board's centre is at y 6.6 and its top at 6.1, 1.1 below the
        // start; it reaches from x -35 to 45.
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

}  // namespace fw::testing
