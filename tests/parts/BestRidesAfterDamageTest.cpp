// Best rides when their records were damaged: a ghost whose best times were lost still rides, and
// a ghost that cannot be decoded is kept aside and never written over. A bike on a board, real
// record files, no game root.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "code/BestRides.h"
#include "tests/parts/BikeOnABoard.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

struct BestRidesAfterDamage : testing::BikeOnABoard {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::path dir = fs::temp_directory_path() / ("fw-bestrides-damage-" + test);
    std::unique_ptr<SettingsRecord> settings;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        testing::BikeOnABoard::SetUp();
        settings = std::make_unique<SettingsRecord>(nullptr);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::unique_ptr<BestRides> open() {
        return std::make_unique<BestRides>(
            std::make_unique<FileKeyValueStore>(dir, BestTimes::NAME), 20,
            [this](const std::string& name) { return std::make_unique<FileBlobStore>(dir, name); }, "Frostwheel",
            *settings, catalog);
    }
    fs::path ghostFile(int level) const { return dir / ("FrostwheelGhost" + std::to_string(level) + ".bin"); }
    /// Keeps a still ride of `ticks` ticks finished in `timeMs` as the level's ghost.
    void keepGhost(int level, double timeMs, std::size_t ticks = 30) const {
        GhostRide ride;
        for (std::size_t t = 0; t < ticks; ++t) ride.add({});
        ride.timeMs = timeMs;
        std::ofstream(ghostFile(level), std::ios::binary) << ride.encode();
    }
    std::optional<GhostRide> keptGhost(int level) const {
        std::ifstream in(ghostFile(level), std::ios::binary);
        return GhostRide::decode(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    /// A race of level 1 with `ticks` ticks recorded, then its teardown.
    void rideLevelOne(BestRides& rides, int ticks) {
        rides.startRace(*bike, 1, *container);
        for (int i = 0; i < ticks; ++i) rides.recordTick();
        rides.endRace();
    }
};

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(BestRidesAfterDamage, AGhostWhoseBestsWereLostRidesAndHoldsUntilBeaten) {
    const fs::path bests = dir / "FrostwheelBests.xml";
    struct Case {
        const char* what;
        std::function<void()> lose;
    } cases[] = {
        {"not a record", [&] { std::ofstream(bests) << "\x01 not a record"; }},
        {"a folder in its place", [&] { fs::create_directories(bests); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        keepGhost(1, 15300);
        keepGhost(2, 20000);
        c.lose();
        {
            auto rides = open();
            EXPECT_EQ(rides->times().best(1), 15300);
            EXPECT_EQ(rides->times().best(2), 20000);
            auto report = rides->loadReport();
            ASSERT_EQ(report.size(), 1u);
            EXPECT_NE(report[0].find(", starting with no best times but the kept ghosts' own times for levels 1 and 2"),
                      std::string::npos)
                << report[0];
            rides->startRace(*bike, 1, *container);
            ASSERT_NE(rides->ghost(), nullptr) << "the ghost rides as its level's best";
            EXPECT_EQ(rides->ghost()->ride().timeMs, 15300);
            rides->endRace();
            rideLevelOne(*rides, 10);
            EXPECT_FALSE(rides->keepWin(1, 16000)) << "a slower win is no new best";
            EXPECT_EQ(keptGhost(1)->timeMs, 15300);
            rideLevelOne(*rides, 10);
            EXPECT_TRUE(rides->keepWin(1, 14000));
            EXPECT_EQ(keptGhost(1)->timeMs, 14000);
        }
        auto again = open();
        EXPECT_EQ(again->loadReport().size(), 0u) << "the record written at the win reads whole";
        EXPECT_EQ(again->times().best(1), 14000);
        EXPECT_EQ(again->times().best(2), 20000) << "the ghost's time went into the record with the win";
    }
}

TEST_F(BestRidesAfterDamage, AnUndecodableGhostIsKeptAsideToldAndNeverWrittenOver) {
    std::ofstream(dir / "FrostwheelBests.xml")
        << "<record name=\"FrostwheelBests\"><value key=\"level1\" type=\"number\">15300</value></record>";
    std::ofstream(ghostFile(1)) << "not a ride";
    auto rides = open();
    EXPECT_EQ(rides->loadReport(), std::vector<std::string>{"frostwheel: " + ghostFile(1).string() +
                                                            ": damaged (not a recorded ride); kept as "
                                                            "FrostwheelGhost1.bin.damaged, level 1 has no ghost "
                                                            "until its next best"});
    EXPECT_EQ(fileText(dir / "FrostwheelGhost1.bin.damaged"), "not a ride");
    rides->startRace(*bike, 1, *container);
    EXPECT_EQ(rides->ghost(), nullptr);
    rides->endRace();

    // Damaged again while the game runs: the new best's ride does not replace it either.
    std::ofstream(ghostFile(1)) << "damaged again";
    rideLevelOne(*rides, 10);
    ASSERT_TRUE(rides->keepWin(1, 14000));
    EXPECT_EQ(rides->ghostProblem(), "");
    EXPECT_EQ(fileText(dir / "FrostwheelGhost1.bin.damaged.1"), "damaged again");
    EXPECT_EQ(fileText(dir / "FrostwheelGhost1.bin.damaged"), "not a ride");
    EXPECT_EQ(keptGhost(1)->timeMs, 14000);
}

}  // namespace
}  // namespace fw
