// Two frostwheel-server processes on one PostgreSQL database, as behind a load balancer: what a
// player does on one, the other sees. Runs under tests/server/with-postgres.sh only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "tests/server/RideFiles.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TestDatabase.h"

namespace fw::testing {
namespace {

// Gives each test two servers with folders of their own, "a" and "b", but one database between
// them, and an HTTP client for each. The tests write through one index and read through the other,
// so only what reached the shared database can make them pass.
class TwoServers : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also skips the test's body, but TearDown still runs, then with both
        // server pointers null.
        if (!testingPostgres()) GTEST_SKIP() << "two servers share a PostgreSQL database";
        m_folder = std::filesystem::temp_directory_path() /
                   ("fw-two-servers-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        // Called once and handed to both servers: a second call would create a second database,
        // and the two would share nothing.
        const std::string db = freshDatabase(m_folder);
        // Started from this thread: a server the test starts dies with the thread that started it.
        m_servers[0] = std::make_unique<ServerProcess>(m_folder / "a", db);
        m_servers[1] = std::make_unique<ServerProcess>(m_folder / "b", db);
        // A fatal failure here keeps the test's body from running, so no test goes on to use a
        // client that was not set.
        ASSERT_TRUE(m_servers[0]->running());
        ASSERT_TRUE(m_servers[1]->running());
        for (int i = 0; i < 2; ++i) m_http[i] = m_servers[i]->client();
    }
    void TearDown() override {
        // The servers go first, so that their folders are no longer needed when the tree is
        // removed.
        for (auto& s : m_servers) s.reset();
        std::filesystem::remove_all(m_folder);
    }

    // `server` must be 0 or 1; it indexes the array unchecked.
    httplib::Client& on(int server) { return *m_http[server]; }

    // `name` goes into the JSON text unescaped, so it must hold no quotes or backslashes. On a bad
    // answer the test is marked failed and an empty player comes back; EXPECT is used because
    // ASSERT cannot return from a function with a result.
    TestPlayer makePlayer(int server, const std::string& name) {
        const auto answer = on(server).Post("/api/v1/players", "{\"name\": \"" + name + "\"}", "application/json");
        EXPECT_TRUE(answer && answer->status == 201) << (answer ? answer->body : "no answer");
        const auto body = bodyOf(answer);
        if (!body.is_object() || !body.contains("id")) return {};
        return {body["id"], body["secret"], body["name"]};
    }

    nlohmann::json get(int server, const std::string& path) {
        const auto answer = on(server).Get(path.c_str());
        EXPECT_TRUE(answer && answer->status == 200) << path << ": " << (answer ? answer->body : "no answer");
        return bodyOf(answer);
    }

    std::filesystem::path m_folder;
    std::unique_ptr<ServerProcess> m_servers[2];
    std::unique_ptr<httplib::Client> m_http[2];
};

TEST_F(TwoServers, APlayerMadeOnOneSubmitsOnTheOther) {
    const TestPlayer ana = makePlayer(0, "Ana");
    const std::string file = recordedRide(3);
    const auto sent = on(1).Post("/api/v1/rides", ana.auth(), file, "application/octet-stream");
    ASSERT_TRUE(sent) << httplib::to_string(sent.error());
    ASSERT_EQ(sent->status, 201) << sent->body;
    const auto kept = bodyOf(sent);
    EXPECT_EQ(kept["rank"], 1);
    EXPECT_EQ(kept["riders"], 1);

    // The same bytes from the same player again, now on the server that did not take them: 200
    // instead of 201, with the ride number given the first time.
    const auto again = on(0).Post("/api/v1/rides", ana.auth(), file, "application/octet-stream");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << "the other server knows the file was kept";
    EXPECT_EQ(bodyOf(again)["ride"], kept["ride"]);

    const auto fetched = on(0).Get(("/api/v1/rides/" + kept["ride"].dump()).c_str());
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->status, 200);
    EXPECT_EQ(fetched->body, file);
    EXPECT_EQ(get(0, "/api/v1/players/" + ana.id + "/bests")["bests"][0]["ride"], kept["ride"]);
}

TEST_F(TwoServers, BothReadTheSameBoards) {
    std::vector<TestPlayer> players;
    // Riders 0 and 2 are made on server 0 and submit on server 1; riders 1 and 3 the other way
    // round. Level 1 gets four riders, level 2 only riders 0 and 1.
    for (int i = 0; i < 4; ++i) {
        players.push_back(makePlayer(i % 2, "Rider " + std::to_string(i)));
        // Each submits on the server the other made them on: one level's ride for all, another
        // level's for the first two.
        for (int level : {1, 2}) {
            if (level == 2 && i >= 2) continue;
            const auto sent = on(1 - i % 2).Post("/api/v1/rides", players.back().auth(), recordedRide(level),
                                                  "application/octet-stream");
            ASSERT_TRUE(sent && sent->status == 201) << (sent ? sent->body : "no answer");
        }
    }
    // The board is asked for with a player, which is what fills its "you" entry, checked below for
    // Rider 2.
    const std::string paths[] = {"/api/v1/levels/1/board?player=" + players[2].id, "/api/v1/levels/2/board",
                                 "/api/v1/records", "/api/v1/players/" + players[1].id + "/bests"};
    for (const std::string& path : paths) EXPECT_EQ(get(0, path), get(1, path)) << path;
    const auto board = get(1, paths[0]);
    EXPECT_EQ(board["riders"], 4);
    ASSERT_EQ(board["top"].size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(board["top"][i]["name"], "Rider " + std::to_string(i)) << "equal times, by who rode first";
        // All four sent the same recording, so their times tie and each shares rank 1 instead of
        // counting up to 4.
        EXPECT_EQ(board["top"][i]["rank"], 1);
    }
    EXPECT_EQ(board["you"]["name"], "Rider 2");
    // The list counts from 0, so entry 1 is level 2, ridden by two players.
    EXPECT_EQ(get(0, paths[2])["levels"][1]["riders"], 2);
    EXPECT_EQ(get(0, paths[3])["bests"].size(), 2u);
}

// Names are compared across servers without regard to case, both when a player is made and when
// one is renamed.
TEST_F(TwoServers, ANameTakenOnOneIsTakenOnTheOther) {
    makePlayer(0, "Ana");
    const auto made = on(1).Post("/api/v1/players", R"({"name": "ANA"})", "application/json");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->status, 409);
    EXPECT_EQ(bodyOf(made)["error"], "name-taken");

    const TestPlayer bo = makePlayer(1, "Bo");
    const auto renamed = on(0).Put("/api/v1/players/me/name", bo.auth(), R"({"name": "ana"})", "application/json");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->status, 409);
    EXPECT_EQ(bodyOf(renamed)["error"], "name-taken");
    // A refused rename must leave the old name in place, here read from the server that did not
    // refuse it.
    EXPECT_EQ(get(1, "/api/v1/players/" + bo.id + "/bests")["name"], "Bo");
}

}  // namespace
}  // namespace fw::testing
