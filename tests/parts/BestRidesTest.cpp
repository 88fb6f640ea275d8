// Best times, medals and ghosts on their own: a bike on a board rides, wins and leaves its ghost in
// real record files; no game root, no screens, no runner.

#include "code/BestRides.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "code/Medals.h"
#include "tests/parts/BikeOnABoard.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

struct BestRidesOnABoard : testing::BikeOnABoard {
    fs::path dir = fs::temp_directory_path() /
                   ("fw-bestrides-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::unique_ptr<SettingsRecord> settings;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        testing::BikeOnABoard::SetUp();
        settings = std::make_unique<SettingsRecord>(std::make_unique<FileKeyValueStore>(dir, SettingsRecord::NAME));
    }
    void TearDown() override { fs::remove_all(dir); }

    std::unique_ptr<BestRides> open(bool withGhosts = true) {
        BestRides::BlobOpener blobs;
        if (withGhosts) blobs = [this](const std::string& name) { return std::make_unique<FileBlobStore>(dir, name); };
        return std::make_unique<BestRides>(std::make_unique<FileKeyValueStore>(dir, BestTimes::NAME), 20, blobs,
                                           "Frostwheel", *settings, catalog);
    }
    /// Records `ticks` ticks of the bike rolling on the board, as the race's display sync places it.
    void rideRecorded(BestRides& rides, int ticks) {
        rides.startRace(*bike, 1, *container);
        for (int i = 0; i < ticks; ++i) {
            bike->getKeys({.keys = {.isUp = true}});
            world->step(1.0 / 30, 8, 3);
            for (physics::Body* body : dinamicObjects)
                if (BodyTag* tag = BodyTag::of(body); tag && tag->graphic)
                    tag->graphic->place(body->position().x * 30, body->position().y * 30, body->angle() * 180 / M_PI);
            rides.recordTick();
        }
    }
    int ghostsInLevel() const {
        int n = 0;
        for (const Clip::Ptr& c : container->children()) n += c->name() == "ghost";
        return n;
    }
};

TEST_F(BestRidesOnABoard, AFasterWinKeepsItsGhostToRideTheNextRaceInStepAndGoWithIt) {
    {
        auto rides = open();
        rideRecorded(*rides, 45);
        EXPECT_TRUE(rides->keepWin(1, 15300)) << "a first win is a new best";
        EXPECT_TRUE(fs::exists(dir / "FrostwheelGhost1.bin")) << "its ride is kept as the ghost";
        rides->endRace();
        rideRecorded(*rides, 30);
        EXPECT_FALSE(rides->keepWin(1, 16000)) << "a slower win keeps the best";
        EXPECT_EQ(rides->times().best(1), 15300);
    }
    auto again = open();
    EXPECT_EQ(again->times().best(1), 15300) << "the best is kept across a restart";
    again->startRace(*bike, 1, *container);
    ASSERT_NE(again->ghost(), nullptr);
    EXPECT_EQ(again->ghost()->ride().ticks(), 45u);
    EXPECT_EQ(again->ghost()->ride().timeMs, 15300);
    again->recordTick();
    again->recordTick();
    EXPECT_EQ(again->ghost()->shownTick(), 1u) << "the ghost follows the unfrozen ticks";
    again->endRace();
    EXPECT_EQ(again->ghost(), nullptr);
    EXPECT_EQ(ghostsInLevel(), 0) << "its clips leave the level with it";
}

TEST_F(BestRidesOnABoard, NoGhostRidesSwitchedOffOrWhenTheKeptRideIsNotTheBest) {
    {
        auto rides = open();
        rideRecorded(*rides, 20);
        ASSERT_TRUE(rides->keepWin(1, 15300));
    }
    auto rides = open();
    rides->switchGhosts(nullptr);
    EXPECT_FALSE(settings->ghostsOn());
    rides->startRace(*bike, 1, *container);
    EXPECT_EQ(rides->ghost(), nullptr) << "switched off";
    rides->endRace();
    rides->switchGhosts(nullptr);

    // A best whose newer ride could not be written keeps the older ghost: it does not ride.
    std::ofstream(dir / "FrostwheelBests.xml")
        << "<record name=\"FrostwheelBests\"><value key=\"level1\" type=\"number\">14000</value></record>";
    auto other = open();
    other->startRace(*bike, 1, *container);
    EXPECT_EQ(other->ghost(), nullptr);
}

TEST_F(BestRidesOnABoard, TheResultsShowTheBestTheNewBestAndTheMedal) {
    auto rides = open(false);
    rideRecorded(*rides, 5);
    const double gold = medalTimes(1)->gold;
    ASSERT_TRUE(rides->keepWin(1, gold));
    Clip::Ptr win = catalog.make("Win");
    rides->showBestOn(*win, 1, true, false, gold + 60000);
    EXPECT_EQ(win->child("newBest")->text(), "New best!");
    EXPECT_EQ(win->child("best")->text().rfind("Best: ", 0), 0u);
    EXPECT_FALSE(win->child("medal")->visible()) << "the ride's own time earns nothing";
    rides->showBestOn(*win, 1, false, true, gold + 60000);
    EXPECT_EQ(win->child("newBest")->text(), "");
    EXPECT_TRUE(win->child("medal")->visible()) << "the best's medal";
    EXPECT_EQ(win->child("medal")->currentFrame(), medalFrame(Medal::Gold));

    Clip::Ptr select = catalog.make("SelectLevel");
    rides->showTileMedals(*select, 2);
    EXPECT_NE(select->find("containerHolder.zone1.level1.medal"), nullptr);
    EXPECT_EQ(select->find("containerHolder.zone1.level2.medal"), nullptr) << "no best, no medal";
}

}  // namespace
}  // namespace fw
