/*
 * Kills the server while six clients submit rides, starts it again and looks up every ride that
 * had been answered with 201. A ride enters the list only once its answer has arrived, so one cut
 * off by the kill is not asked for, whether or not it was stored.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "tests/server/RideFiles.h"
#include "tests/server/ServerProcess.h"

namespace fw::testing {
namespace {

using nlohmann::json;

struct Acknowledged {
    TestPlayer player;
    int level = 0;
    std::int64_t ride = 0;
};

TEST(ServerCrash, KillNineLosesNoAcknowledgedRide) {
    const std::vector<std::string> args = {"--no-rate-limits", "--checkers", "4"};
    ServerFixture f(args);
    constexpr int CLIENTS = 6;
    std::vector<TestPlayer> players;
    for (int c = 0; c < CLIENTS; ++c) players.push_back(f.makePlayer("Crash " + std::to_string(c)));
    std::vector<std::string> files;
    for (int level = 1; level <= 20; ++level) files.push_back(recordedRide(level));

    std::mutex mutex;
    std::vector<Acknowledged> acknowledged;
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < CLIENTS; ++c)
        clients.emplace_back([&, c] {
            // Each thread has a connection of its own; `players` and `files` are shared but no
            // longer change.
            auto http = f.server().client();
            for (int level = 1; level <= 20; ++level) {
                auto r = http->Post("/api/v1/rides", players[c].auth(), files[level - 1], "application/octet-stream");
                if (!r) return;  // the server is gone
                if (r->status != 201) continue;
                const json answer = bodyOf(r);
                std::lock_guard lock(mutex);
                acknowledged.push_back({players[c], level, answer["ride"].get<std::int64_t>()});
                // Raised after the entry is in the list, so once the main thread sees 30 there are
                // at least 30 entries.
                ++answered;
            }
        });
    // Killed while the clients are in the middle of their rides.
    while (answered < 30) std::this_thread::yield();
    f.kill();
    // After the joins nobody writes to `acknowledged`, so it is read below without the lock.
    for (auto& t : clients) t.join();
    ASSERT_GE(acknowledged.size(), 30u);
    // All 120 rides answered would mean that the kill interrupted nothing.
    ASSERT_LT(acknowledged.size(), static_cast<std::size_t>(CLIENTS * 20)) << "the kill came after every ride";

    f.restart(args);
    for (const Acknowledged& a : acknowledged) {
        const json board =
            f.getJson("/api/v1/levels/" + std::to_string(a.level) + "/board?player=" + a.player.id);
        ASSERT_TRUE(board["you"].is_object()) << a.player.name << " level " << a.level;
        // Each player rides a level once, so the best there must be this ride.
        EXPECT_EQ(board["you"]["ride"], a.ride);
        auto file = f.http().Get("/api/v1/rides/" + std::to_string(a.ride));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->body, files[a.level - 1]);
    }
}

}  // namespace
}  // namespace fw::testing
