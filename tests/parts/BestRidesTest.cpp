// Best times, medals, kept rides and ghosts on their own: a bike on a board rides, wins and leaves
// its ride in real record files; no game root, no screens, no runner.

#include "code/BestRides.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "code/Medals.h"
#include "tests/parts/BikeOnABoard.h"
#include "tests/parts/StillShadow.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// Rides, wins and restarts against real record files in a temporary folder. The fixture empties
// the folder, builds the bike and then the settings; open() hands out a BestRides over that same
// folder, so dropping one and opening another stands in for restarting the game. rideRecorded()
// plays a whole race from startRace to finishRide, after which keepWin settles what is stored and
// endRace clears the race away. The ghost, the kept ride and the result clips are then checked
// through the same BestRides, the settings and the level container.
struct BestRidesOnABoard : testing::BikeOnABoard {
    // Named after the running test, so two tests never share record files, even when they run side
    // by side.
    fs::path dir = fs::temp_directory_path() /
                   ("fw-bestrides-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::unique_ptr<SettingsRecord> settings;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The base builds the world and the bike that rideRecorded dereferences; an override that
        // left this call out would ride on a null bike.
        testing::BikeOnABoard::SetUp();
        settings = std::make_unique<SettingsRecord>(std::make_unique<FileKeyValueStore>(dir, SettingsRecord::NAME));
    }
    void TearDown() override { fs::remove_all(dir); }

    std::unique_ptr<BestRides> open(bool withGhosts = true) {
        BestRides::BlobOpener blobs;
        // The opener captures the fixture, so a BestRides must not outlive it; the tests hold
        // theirs as locals. Without ghosts the opener stays default-constructed and there is
        // nowhere to open a ride file.
        if (withGhosts) blobs = [this](const std::string& name) { return std::make_unique<FileBlobStore>(dir, name); };
        return std::make_unique<BestRides>(std::make_unique<FileKeyValueStore>(dir, BestTimes::NAME), 20, blobs,
                                           "Frostwheel", *settings, catalog, std::vector<LevelHash>(20, LevelHash{}),
                                           testing::stillShadows());
    }
    /// Records a win of `ticks` ticks of the bike rolling on the board, as the race's tick does.
    void rideRecorded(BestRides& rides, int ticks) {
        // Level 1 with ghosts allowed; the last argument is false for a replay.
        rides.startRace(*bike, 1, *container, true);
        // Each pass is one tick: the flags are noted, the same throttle is given to the bike, the
        // world moves 1/30 s, and only then is the tick recorded, so it sees the bike where the
        // step left it.
        for (int i = 0; i < ticks; ++i) {
            rides.recordFlags(rideflags::UP);
            bike->getKeys({.keys = {.isUp = true}});
            world->step(1.0 / 30, 8, 3);
            rides.recordTick(*bike);
        }
        rides.finishRide(RideResult::Win);
    }
    int ghostsInLevel() const {
        int n = 0;
        for (const Clip::Ptr& c : container->children()) n += c->name() == "ghost";
        return n;
    }
};

TEST_F(BestRidesOnABoard, AFasterWinKeepsItsRideWhoseGhostRidesTheNextRaceInStep) {
    {
        // The inner scope ends this BestRides before the next one opens, so what the second finds
        // can only come from the files.
        auto rides = open();
        rideRecorded(*rides, 459);
        EXPECT_TRUE(rides->keepWin(1)) << "a first win is a new best";
        EXPECT_EQ(rides->times().best(1), 15300) << "459 ticks of 1000/30 ms";
        EXPECT_TRUE(fs::exists(dir / "FrostwheelRide1.fwr")) << "its ride is kept";
        rides->endRace();
        // 480 ticks make 16000 ms, 700 ms slower than the 15300 ms best.
        rideRecorded(*rides, 480);
        EXPECT_FALSE(rides->keepWin(1)) << "a slower win keeps the best";
        EXPECT_EQ(rides->times().best(1), 15300);
        rides->endRace();
    }
    auto again = open();
    EXPECT_EQ(again->times().best(1), 15300) << "the best is kept across a restart";
    ASSERT_NE(again->keptRide(1), nullptr);
    EXPECT_EQ(again->keptRide(1)->ticks, 459u);
    again->startRace(*bike, 1, *container, true);
    ASSERT_NE(again->ghost(), nullptr);
    EXPECT_EQ(again->ghost()->rideTicks(), 459u);
    // Two recorded ticks must move the ghost exactly two of its 459 ticks, which shows that the
    // race drives it and not a clock of its own.
    again->recordTick(*bike);
    again->recordTick(*bike);
    EXPECT_EQ(again->ghost()->shownTick(), 2u) << "the ghost rides as many ticks as the race, no more";
    again->endRace();
    EXPECT_EQ(again->ghost(), nullptr);
    EXPECT_EQ(ghostsInLevel(), 0) << "its clips leave the level with it";
}

// Level 1 gets a kept ride first; otherwise the missing ghosts below could be put down to having
// nothing to show.
TEST_F(BestRidesOnABoard, NoGhostRidesSwitchedOffInAReplayOrWithoutAKeptRide) {
    {
        auto rides = open();
        rideRecorded(*rides, 200);
        ASSERT_TRUE(rides->keepWin(1));
        rides->endRace();
    }
    auto rides = open();
    rides->startRace(*bike, 1, *container, false);
    EXPECT_EQ(rides->ghost(), nullptr) << "a replay rides without one";
    rides->endRace();
    rides->switchGhosts(nullptr);
    // The switch was thrown through BestRides but is read from the fixture's settings, so both
    // must work on the same record.
    EXPECT_FALSE(settings->ghostsOn());
    rides->startRace(*bike, 1, *container, true);
    EXPECT_EQ(rides->ghost(), nullptr) << "switched off";
    rides->endRace();
    // Switched back before level 2 starts, which leaves the missing ride as the reason for having
    // no ghost there.
    rides->switchGhosts(nullptr);
    rides->startRace(*bike, 2, *container, true);
    EXPECT_EQ(rides->ghost(), nullptr) << "a level without a kept ride";
}

TEST_F(BestRidesOnABoard, AWinOverTenMinutesKeepsNoRideAndCountsTheClock) {
    auto rides = open();
    rides->startRace(*bike, 1, *container, true);
    // The bound is inclusive, so this notes MAX_TICKS + 1 flags, one more than a ride may hold. No
    // world step is needed, because the flags alone make it too long.
    for (std::uint32_t i = 0; i <= Ride::MAX_TICKS; ++i) rides->recordFlags(rideflags::UP);
    rides->finishRide(RideResult::Win);
    EXPECT_FALSE(rides->lastRide()) << "too long to keep";
    // With no ride to take the time from, the clock's time passed here becomes the best: 600034
    // ms, 34 ms over ten minutes.
    EXPECT_TRUE(rides->keepWin(1, 600034));
    EXPECT_EQ(rides->times().best(1), 600034);
    EXPECT_FALSE(fs::exists(dir / "FrostwheelRide1.fwr"));
    EXPECT_EQ(rides->keptRideState(1), KeptRideState::None);
}

TEST_F(BestRidesOnABoard, TheResultsShowTheBestTheNewBestAndTheMedal) {
    auto rides = open(false);
    const double gold = medalTimes(1)->gold;
    // The cast cuts any part of a tick, so the ride never ends over gold: a target of 12000 ms
    // gives 360 ticks, which last 12000 ms again.
    rideRecorded(*rides, static_cast<int>(gold * 30 / 1000));
    ASSERT_TRUE(rides->keepWin(1));
    Clip::Ptr win = catalog.make("Win");
    rides->showBestOn(*win, 1, true, false, gold + 60000);
    EXPECT_EQ(win->child("newBest")->text(), "New best!");
    EXPECT_EQ(win->child("best")->text().rfind("Best: ", 0), 0u);
    EXPECT_FALSE(win->child("medal")->visible()) << "the ride's own time earns nothing";
    // The race time is the same as before, yet now the gold medal shows: this flag makes the medal
    // follow the stored best instead of the time passed in.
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
