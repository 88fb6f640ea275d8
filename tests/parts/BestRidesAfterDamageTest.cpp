// Best rides when their records were damaged or cut short: the kept ride is the authority for its
// level's best, a ride of another version is kept but neither watched nor taken as the best, and
// a ride file that cannot be read is kept aside and never written over. A bike on a board, real
// record files, no game root.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "code/BestRides.h"
#include "tests/parts/BikeOnABoard.h"
#include "tests/parts/StillShadow.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// Fills the hash with the level number, so the 20 levels all differ and a ride can be given
// another level's hash on purpose.
LevelHash hashOf(int level) {
    LevelHash h{};
    h.fill(static_cast<std::uint8_t>(level));
    return h;
}

// Gives each test its own folder, named after the test, so record files of different tests do not
// mix. `test` has to be declared before `dir`, which uses it.
struct BestRidesAfterDamage : testing::BikeOnABoard {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::path dir = fs::temp_directory_path() / ("fw-bestrides-damage-" + test);
    std::unique_ptr<SettingsRecord> settings;

    void SetUp() override {
        // Clears what an interrupted earlier run may have left, which would otherwise be loaded as
        // kept rides.
        fs::remove_all(dir);
        fs::create_directories(dir);
        testing::BikeOnABoard::SetUp();
        settings = std::make_unique<SettingsRecord>(nullptr);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Builds a new BestRides over the files now in the folder, as a fresh start of the game would.
    // Damage has to be written before this call to be met on loading, and a second call shows what
    // really reached the disk. Entry 0 of `hashes` belongs to level 1.
    std::unique_ptr<BestRides> open() {
        std::vector<LevelHash> hashes;
        for (int level = 1; level <= 20; ++level) hashes.push_back(hashOf(level));
        return std::make_unique<BestRides>(
            std::make_unique<FileKeyValueStore>(dir, BestTimes::NAME), 20,
            [this](const std::string& name) { return std::make_unique<FileBlobStore>(dir, name); }, "Frostwheel",
            *settings, catalog, hashes, testing::stillShadows());
    }
    fs::path rideFile(int level) const { return dir / ("FrostwheelRide" + std::to_string(level) + ".fwr"); }
    static Ride winOf(int level, std::uint32_t ticks) {
        Ride ride;
        ride.level = level;
        ride.levelHash = hashOf(level);
        ride.result = RideResult::Win;
        // Holds UP for the first half and nothing after, so the ride has a change of flags to
        // encode. Its length decides its time at 30 ticks a second: 420 ticks are 14000 ms.
        for (std::uint32_t t = 0; t < ticks; ++t) ride.addTick(t < ticks / 2 ? rideflags::UP : 0);
        return ride;
    }
    void keepRide(const Ride& ride) const {
        // The temporary stream closes at the end of this statement, so the ride is complete on
        // disk before anything opens it.
        std::ofstream(rideFile(ride.level), std::ios::binary) << encodeRide(ride);
    }
    // Reads the file itself and not through BestRides, so the tests see what was stored and not
    // what is held in memory.
    std::optional<Ride> keptRide(int level) const {
        std::ifstream in(rideFile(level), std::ios::binary);
        return readRide(std::string(std::istreambuf_iterator<char>(in), {}), {}).ride;
    }
    /// A race of level 1 of `ticks` ticks to a win, then its teardown.
    void winLevelOne(BestRides& rides, std::uint32_t ticks) {
        // The order is that of a race: start, then flags and tick for every step, the result, and
        // the teardown. The win is not yet kept; tests call `keepWin` afterwards and check its
        // answer.
        rides.startRace(*bike, 1, *container, true);
        for (std::uint32_t i = 0; i < ticks; ++i) {
            rides.recordFlags(rideflags::UP);
            rides.recordTick(*bike);
        }
        rides.finishRide(RideResult::Win);
        rides.endRace();
    }
};

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(BestRidesAfterDamage, AKeptRideIsItsLevelsBestWhateverTheRecordSays) {
    const fs::path bests = dir / "FrostwheelBests.xml";
    // The same two rides are kept in each case and only the record of best times differs. In the
    // first it gives level 1 a slower 15300 ms and leaves out level 2, so both expected bests can
    // come only from the rides.
    struct Case {
        const char* what;
        std::function<void()> bestsRecord;
        const char* report;  // the start of the one line told, or "" for none
    } cases[] = {
        {"a record a kill cut short before it was written",
         [&] { std::ofstream(bests) << "<record name=\"FrostwheelBests\"><value key=\"level1\" type=\"number\">15300"
                                       "</value></record>"; },
         ""},
        {"no record at all", [] {}, ""},
        {"not a record", [&] { std::ofstream(bests) << "\x01 not a record"; }, "starting with no best times but"},
        {"a folder in its place", [&] { fs::create_directories(bests); }, "starting with no best times but"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder, so it is emptied to keep one case's files out of the next.
        fs::remove_all(dir);
        fs::create_directories(dir);
        keepRide(winOf(1, 420));  // 14000 ms
        keepRide(winOf(2, 600));  // 20000 ms
        c.bestsRecord();
        {
            auto rides = open();
            EXPECT_EQ(rides->times().best(1), 14000);
            EXPECT_EQ(rides->times().best(2), 20000);
            auto report = rides->loadReport();
            // An empty text starts with its terminating zero, so this is false for the cases that
            // expect no report.
            if (*c.report) {
                ASSERT_EQ(report.size(), 1u);
                EXPECT_NE(report[0].find(std::string(c.report) + " the kept rides' own times for levels 1 and 2"),
                          std::string::npos)
                    << report[0];
            } else {
                EXPECT_EQ(report.size(), 0u);
            }
            rides->startRace(*bike, 1, *container, true);
            ASSERT_NE(rides->ghost(), nullptr) << "the kept ride's ghost rides";
            EXPECT_EQ(rides->ghost()->rideTicks(), 420u);
            rides->endRace();
            // 450 ticks are 15000 ms against the kept 14000, so the stored ride must stay at 420
            // ticks. The 400 ticks further down are 13333 ms and replace it.
            winLevelOne(*rides, 450);
            EXPECT_FALSE(rides->keepWin(1)) << "a slower win is no new best";
            EXPECT_EQ(keptRide(1)->ticks, 420u);
            winLevelOne(*rides, 400);
            EXPECT_TRUE(rides->keepWin(1));
            EXPECT_EQ(keptRide(1)->ticks, 400u);
        }
        // While a folder occupies the record's path no file can be written there, so there is
        // nothing to read back in that case.
        if (fs::is_directory(bests)) continue;
        auto again = open();
        EXPECT_EQ(again->loadReport().size(), 0u) << "the record written since reads whole";
        // 400 ticks at 30 a second are 13333.3 ms, cut to whole milliseconds.
        EXPECT_EQ(again->times().best(1), 13333);
        EXPECT_EQ(again->times().best(2), 20000);
    }
}

TEST_F(BestRidesAfterDamage, ARideOfAnotherVersionIsKeptButNotWatchedNorTheBest) {
    std::ofstream(dir / "FrostwheelBests.xml")
        << "<record name=\"FrostwheelBests\"><value key=\"level1\" type=\"number\">15300</value>"
           "<value key=\"level2\" type=\"number\">16000</value></record>";
    // Each ride differs in one way: level 1 by its physics version, level 2 by its level hash.
    // Both last 300 ticks, 10000 ms, faster than the recorded 15300 and 16000, so a ride wrongly
    // taken as the best would change the times checked below.
    Ride otherPhysics = winOf(1, 300);
    otherPhysics.physicsVersion = PHYSICS_VERSION + 1;
    keepRide(otherPhysics);
    Ride otherLevel = winOf(2, 300);
    otherLevel.levelHash = hashOf(9);
    keepRide(otherLevel);
    auto rides = open();
    EXPECT_EQ(rides->loadReport().size(), 0u);
    for (int level : {1, 2}) {
        EXPECT_EQ(rides->keptRideState(level), KeptRideState::OtherVersion);
        EXPECT_EQ(rides->keptRide(level), nullptr);
    }
    EXPECT_EQ(rides->times().best(1), 15300) << "best times and medals stay";
    rides->startRace(*bike, 1, *container, true);
    EXPECT_EQ(rides->ghost(), nullptr);
    rides->endRace();
    // Compared byte for byte, to show that neither loading nor a race without a ghost rewrote the
    // file.
    EXPECT_EQ(fileText(rideFile(1)), encodeRide(otherPhysics)) << "kept as it was";
    winLevelOne(*rides, 400);
    // 13333 ms beats the recorded 15300. It is slower than the other version's 10000 ms, which
    // must not count against it.
    EXPECT_TRUE(rides->keepWin(1));
    EXPECT_EQ(rides->keptRideState(1), KeptRideState::Ready) << "a new best replaces it";
}

TEST_F(BestRidesAfterDamage, AnUnreadableRideIsKeptAsideToldAndNeverWrittenOver) {
    std::ofstream(dir / "FrostwheelBests.xml")
        << "<record name=\"FrostwheelBests\"><value key=\"level1\" type=\"number\">15300</value></record>";
    std::ofstream(rideFile(1)) << "not a ride";
    auto rides = open();
    auto report = rides->loadReport();
    ASSERT_EQ(report.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks a prefix.
    // The reason for the damage is left out of the comparison, and the text after it is checked
    // next.
    EXPECT_EQ(report[0].rfind("frostwheel: " + rideFile(1).string() + ": damaged (", 0), 0u) << report[0];
    EXPECT_TRUE(report[0].find("); kept as FrostwheelRide1.fwr.damaged, level 1 has no kept ride until its next "
                               "best") != std::string::npos)
        << report[0];
    EXPECT_EQ(fileText(dir / "FrostwheelRide1.fwr.damaged"), "not a ride");
    // With no readable ride to overrule it, the recorded time stands.
    EXPECT_EQ(rides->times().best(1), 15300);
    rides->startRace(*bike, 1, *container, true);
    EXPECT_EQ(rides->ghost(), nullptr);
    rides->endRace();

    // Damaged again while the game runs: the new best's ride does not replace it either.
    std::ofstream(rideFile(1)) << "damaged again";
    // The file was spoiled after loading, so saving the new best has to notice the damage by
    // itself.
    winLevelOne(*rides, 400);
    ASSERT_TRUE(rides->keepWin(1));
    EXPECT_EQ(rides->rideProblem(), "");
    // The plain ".damaged" name is already taken by the first bad file, so the second gets a
    // number and both survive unchanged.
    EXPECT_EQ(fileText(dir / "FrostwheelRide1.fwr.damaged.1"), "damaged again");
    EXPECT_EQ(fileText(dir / "FrostwheelRide1.fwr.damaged"), "not a ride");
    // The new best ends up under the ordinary name, readable again.
    EXPECT_EQ(keptRide(1)->ticks, 400u);
}

}  // namespace
}  // namespace fw
