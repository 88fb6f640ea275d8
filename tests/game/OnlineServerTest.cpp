// The records client against the real records server on 127.0.0.1: a kept best waits for a name,
// goes out once the player is made, and comes back as the level's record and the player's place;
// a name another player holds is refused; a server that does not know the player makes a new one.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "code/OnlineRecords.h"
#include "platform/net/curl/CurlHttpClient.h"
#include "tests/game/RecordsServer.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

using testing::RecordsServer;
using testing::readAll;

/// The game's side over a player's data folder, moved on frame by frame in real time.
struct Player {
    CurlHttpClient http;
    OnlineRecords records;
    Player(const std::string& api, const fs::path& dir)
        : records(http, api, [dir](const std::string& name) { return std::make_unique<FileBlobStore>(dir, name); }) {}
    /// Frames until `done` holds (at most about a minute of them).
    template <typename Done>
    bool until(Done done) {
        for (int frame = 0; frame < 3000; ++frame) {
            if (done()) return true;
            http.settle(0.02);
            http.deliver();
            records.update();
        }
        return done();
    }
};

TEST(OnlineServer, ABestGoesOutUnderANameAndComesBackAsTheRecord) {
    const fs::path dir = fs::temp_directory_path() / ("fw-online-server-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "ana");
    fs::create_directories(dir / "bo");
    const std::string ride = readAll(fs::path(FROSTWHEEL_SOURCE_DIR) / "tests" / "replays" / "level1.fwr");
    ASSERT_FALSE(ride.empty());
    const std::string name = "Ana" + std::to_string(::getpid() % 100000);
    {
        RecordsServer server(dir / "server");
        const std::string api = server.feed() + "/api/v1";
        Player ana(api, dir / "ana");
        ana.records.bestKept(1, ride);
        EXPECT_EQ(ana.records.nameState(), NameState::Wanted);
        ana.records.giveName(name);
        ASSERT_TRUE(ana.until([&] { return ana.records.queued() == 0 && ana.records.nameState() == NameState::Unneeded; }))
            << "queued " << ana.records.queued();
        EXPECT_EQ(ana.records.playerName(), name);
        EXPECT_EQ(ana.records.playerId().size(), 32u);
        EXPECT_TRUE(ana.records.online());
        ana.records.refreshRecords();
        ana.records.refreshBoard(1);
        ASSERT_TRUE(ana.until([&] { return ana.records.record(1) && ana.records.place(1); }));
        EXPECT_EQ(ana.records.record(1)->name, name);
        const std::string world = ana.records.selectLine(1);
        EXPECT_TRUE(world.starts_with("World 00:")) << world;
        EXPECT_EQ(ana.records.winLine(1), world + " \u00B7 you 1st of 1");
        std::optional<std::optional<std::string>> fetched;
        ana.records.fetchRecordRide(1, [&](std::optional<std::string> bytes) { fetched = std::move(bytes); });
        ASSERT_TRUE(ana.until([&] { return fetched.has_value(); }));
        EXPECT_EQ(*fetched, std::optional<std::string>(ride)) << "the record's ride file as it was sent";

        Player bo(api, dir / "bo");
        bo.records.bestKept(1, ride);
        bo.records.giveName(name);
        ASSERT_TRUE(bo.until([&] { return bo.records.nameState() == NameState::Taken; }));
        bo.records.giveName("");
        ASSERT_TRUE(bo.until([&] { return bo.records.nameState() == NameState::Invalid; }));
        EXPECT_EQ(bo.records.queued(), 1u) << "waits for a name";
    }
    {
        // Another server (a fresh database): Ana's identity is none of its players'.
        RecordsServer other(dir / "other");
        Player ana(other.feed() + "/api/v1", dir / "ana");
        ana.records.bestKept(1, ride);
        ASSERT_TRUE(ana.until([&] { return ana.records.nameState() == NameState::Wanted; }));
        EXPECT_EQ(ana.records.playerId(), "");
        EXPECT_EQ(ana.records.queued(), 1u);
        ana.records.giveName(name);
        ASSERT_TRUE(ana.until([&] { return ana.records.queued() == 0 && !ana.records.playerId().empty(); }));
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace fw
