// The store's contract, on the database this run tests: a fresh SQLite file in the plain run, a
// fresh PostgreSQL database under tests/server/with-postgres.sh.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <pqxx/pqxx>
#include <set>
#include <thread>

#include "server/Store.h"
#include "tests/server/TestDatabase.h"

namespace fw::server {
namespace {

constexpr int PHYSICS = 1;

/// 64 hexadecimal digits made from `n`: a stand-in for a file's SHA-256.
std::string shaOf(int n) {
    char buffer[65];
    std::snprintf(buffer, sizeof buffer, "%064x", n);
    return buffer;
}

std::string idOf(int n) {
    char buffer[33];
    std::snprintf(buffer, sizeof buffer, "%032x", n);
    return buffer;
}

class StoreContract : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::temp_directory_path() /
                   ("fw-store-" + std::to_string(::getpid()) + "-" + test->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_db = fw::testing::freshDatabase(m_folder);
        store = openStore(m_db, m_folder);
        store->migrate();
    }
    void TearDown() override {
        store.reset();
        std::filesystem::remove_all(m_folder);
    }

    std::unique_ptr<Store> another() { return openStore(m_db, m_folder); }

    /// A player named "Rider<n>" (key "rider<n>").
    std::string addPlayer(int n) {
        const std::string id = idOf(n);
        EXPECT_TRUE(store->createPlayer({id, "Rider" + std::to_string(n), "rider" + std::to_string(n),
                                         std::string(64, 'a')}));
        return id;
    }

    KeptRide keep(const std::string& playerId, int level, std::uint32_t ticks, int file) {
        CheckedRide ride;
        ride.playerId = playerId;
        ride.physics = PHYSICS;
        ride.level = level;
        ride.ticks = ticks;
        ride.timeMs = ticks * 1000 / 30;
        ride.fileSha = shaOf(file);
        ride.file = std::string("FWR\0\xff", 5) + std::to_string(file);
        return store->keepRide(ride);
    }

    std::filesystem::path m_folder;
    std::string m_db;
    std::unique_ptr<Store> store;
};

TEST_F(StoreContract, MigratingAgainChangesNothing) {
    const int version = store->schemaVersion();
    EXPECT_GE(version, 1);
    const std::string ana = addPlayer(1);
    store->migrate();
    auto second = another();
    second->migrate();
    EXPECT_EQ(store->schemaVersion(), version);
    EXPECT_EQ(second->schemaVersion(), version);
    ASSERT_TRUE(second->player(ana));
    EXPECT_EQ(second->player(ana)->name, "Rider1");
}

TEST_F(StoreContract, StoresMigratingAtOnceApplyEachMigrationOnce) {
    // A database none of them has seen: each migration applied twice would fail on its tables.
    const std::string db = fw::testing::freshDatabase(m_folder);
    std::vector<std::unique_ptr<Store>> stores;
    for (int i = 0; i < 6; ++i) stores.push_back(openStore(db, m_folder));
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (auto& s : stores)
        threads.emplace_back([&s, &failed] {
            try {
                s->migrate();
            } catch (const std::exception&) {
                ++failed;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed, 0);
    for (auto& s : stores) EXPECT_EQ(s->schemaVersion(), store->schemaVersion());
    EXPECT_TRUE(stores[0]->createPlayer({idOf(1), "Ana", "ana", std::string(64, 'a')}));
}

TEST_F(StoreContract, OnePlayerHoldsANameKey) {
    const std::string ana = idOf(1), bo = idOf(2);
    ASSERT_TRUE(store->createPlayer({ana, "Ana", "ana", std::string(64, 'a')}));
    EXPECT_FALSE(store->createPlayer({bo, "ANA", "ana", std::string(64, 'b')}));
    EXPECT_FALSE(store->player(bo));
    ASSERT_TRUE(store->createPlayer({bo, "Bo", "bo", std::string(64, 'b')}));
    EXPECT_FALSE(store->renamePlayer(bo, "ANA", "ana"));
    EXPECT_EQ(store->player(bo)->name, "Bo");
    EXPECT_TRUE(store->renamePlayer(ana, "ANA", "ana"));
    EXPECT_TRUE(store->renamePlayer(ana, "Ana B", "ana b"));
    EXPECT_TRUE(store->renamePlayer(bo, "Ana", "ana"));
    const auto kept = store->player(bo);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->id, bo);
    EXPECT_EQ(kept->name, "Ana");
    EXPECT_EQ(kept->secretHash, std::string(64, 'b'));
    EXPECT_EQ(store->player(ana)->name, "Ana B");
}

TEST_F(StoreContract, ASecondSendOfAFileGivesTheKeptRide) {
    const std::string ana = addPlayer(1), bo = addPlayer(2);
    const KeptRide first = keep(ana, 3, 300, 7);
    EXPECT_FALSE(first.duplicate);
    EXPECT_TRUE(first.best);
    const KeptRide faster = keep(ana, 3, 250, 8);
    const KeptRide again = keep(ana, 3, 300, 7);
    EXPECT_TRUE(again.duplicate);
    EXPECT_EQ(again.rideId, first.rideId);
    EXPECT_FALSE(again.best) << "the faster ride took the best since";
    EXPECT_TRUE(keep(ana, 3, 250, 8).best);
    EXPECT_EQ(keep(ana, 3, 250, 8).rideId, faster.rideId);
    // The same file is another player's own ride.
    const KeptRide bos = keep(bo, 3, 300, 7);
    EXPECT_FALSE(bos.duplicate);
    EXPECT_NE(bos.rideId, first.rideId);
    EXPECT_EQ(store->rideFile(first.rideId), std::string("FWR\0\xff", 5) + "7");
    EXPECT_FALSE(store->rideFile(first.rideId + 1000));
    EXPECT_EQ(store->board(PHYSICS, 3, std::nullopt, 20, 5).riders, 2);
}

TEST_F(StoreContract, ABestOnlyImproves) {
    struct Case {
        std::uint32_t ticks;
        bool best;
    };
    const Case rides[] = {{300, true}, {310, false}, {290, true}, {290, false}, {291, false}, {120, true}};
    const std::string ana = addPlayer(1);
    std::int64_t bestRide = 0;
    std::uint32_t bestTicks = 0;
    for (std::size_t i = 0; i < std::size(rides); ++i) {
        const KeptRide kept = keep(ana, 2, rides[i].ticks, static_cast<int>(i));
        EXPECT_FALSE(kept.duplicate);
        EXPECT_EQ(kept.best, rides[i].best) << "ride " << i << " of " << rides[i].ticks << " ticks";
        if (kept.best) bestRide = kept.rideId, bestTicks = rides[i].ticks;
        const Board board = store->board(PHYSICS, 2, ana, 20, 5);
        ASSERT_EQ(board.top.size(), 1u);
        EXPECT_EQ(board.top[0].ticks, bestTicks);
        EXPECT_EQ(board.top[0].rideId, bestRide);
        EXPECT_EQ(board.top[0].timeMs, bestTicks * 1000 / 30);
        ASSERT_TRUE(store->rideFile(kept.rideId));
    }
}

TEST_F(StoreContract, EqualTicksShareARank) {
    const std::uint32_t ticks[] = {200, 100, 200, 300, 200, 100};
    const int ranks[] = {1, 1, 3, 3, 3, 6};  // by ticks, then by who rode first
    const int riders[] = {2, 6, 1, 3, 5, 4};
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < std::size(ticks); ++i) {
        ids.push_back(addPlayer(static_cast<int>(i)));
        keep(ids.back(), 5, ticks[i], static_cast<int>(i));
    }
    const Board board = store->board(PHYSICS, 5, std::nullopt, 20, 5);
    EXPECT_EQ(board.riders, 6);
    ASSERT_EQ(board.top.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(board.top[i].rank, ranks[i]) << "place " << i;
        EXPECT_EQ(board.top[i].playerId, ids[riders[i] - 1]) << "place " << i;
        EXPECT_EQ(board.top[i].name, "Rider" + std::to_string(riders[i] - 1));
    }
    EXPECT_FALSE(board.you);
    EXPECT_TRUE(board.around.empty());
    const Board top2 = store->board(PHYSICS, 5, std::nullopt, 2, 5);
    EXPECT_EQ(top2.top.size(), 2u);
    EXPECT_EQ(top2.riders, 6);
}

TEST_F(StoreContract, AroundHoldsThePlayersNeighbours) {
    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i) {
        ids.push_back(addPlayer(i));
        keep(ids.back(), 4, 100 + 10 * static_cast<std::uint32_t>(i), i);
    }
    const std::string nobody = addPlayer(99);
    struct Case {
        int player;
        int firstAround, lastAround;
    };
    for (const Case c : {Case{6, 4, 8}, Case{0, 0, 2}, Case{1, 0, 3}, Case{11, 9, 11}, Case{10, 8, 11}}) {
        const Board board = store->board(PHYSICS, 4, ids[c.player], 3, 2);
        ASSERT_TRUE(board.you) << "player " << c.player;
        EXPECT_EQ(board.you->rank, c.player + 1);
        EXPECT_EQ(board.you->playerId, ids[c.player]);
        ASSERT_EQ(board.around.size(), static_cast<std::size_t>(c.lastAround - c.firstAround + 1));
        for (int i = c.firstAround; i <= c.lastAround; ++i) {
            EXPECT_EQ(board.around[i - c.firstAround].playerId, ids[i]) << "player " << c.player;
            EXPECT_EQ(board.around[i - c.firstAround].rank, i + 1);
        }
        ASSERT_EQ(board.top.size(), 3u);
        EXPECT_EQ(board.top[2].playerId, ids[2]);
        EXPECT_EQ(board.riders, 12);
    }
    const Board none = store->board(PHYSICS, 4, nobody, 3, 2);
    EXPECT_FALSE(none.you);
    EXPECT_TRUE(none.around.empty());
    EXPECT_EQ(none.top.size(), 3u);
}

TEST_F(StoreContract, AroundOrdersEqualTicksByWhoRodeFirst) {
    std::vector<std::string> ids;
    for (int i = 0; i < 7; ++i) {
        ids.push_back(addPlayer(i));
        keep(ids.back(), 6, i == 0 ? 50 : 80, i);
    }
    const Board board = store->board(PHYSICS, 6, ids[3], 1, 2);
    ASSERT_EQ(board.around.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(board.around[i].playerId, ids[i + 1]);
        EXPECT_EQ(board.around[i].rank, 2);
    }
}

TEST_F(StoreContract, RecordsAndBestsKeepToTheirPhysics) {
    const std::string ana = addPlayer(1), bo = addPlayer(2), cy = addPlayer(3);
    keep(ana, 2, 300, 1);
    keep(bo, 2, 280, 2);
    keep(bo, 3, 500, 3);
    keep(cy, 3, 400, 4);
    CheckedRide older{ana, PHYSICS + 1, 1, 90, 3000, shaOf(5), "old physics"};
    store->keepRide(older);

    const auto records = store->records(PHYSICS, 4);
    ASSERT_EQ(records.size(), 4u);
    const std::int64_t riders[] = {0, 2, 2, 0};
    const char* holders[] = {nullptr, "Rider2", "Rider3", nullptr};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].level, i + 1);
        EXPECT_EQ(records[i].riders, riders[i]) << "level " << i + 1;
        ASSERT_EQ(records[i].record.has_value(), holders[i] != nullptr) << "level " << i + 1;
        if (holders[i]) {
            EXPECT_EQ(records[i].record->name, holders[i]);
            EXPECT_EQ(records[i].record->rank, 1);
        }
    }
    EXPECT_EQ(records[1].record->ticks, 280u);
    EXPECT_EQ(records[1].record->playerId, bo);

    const auto bests = store->bests(PHYSICS, bo);
    ASSERT_EQ(bests.size(), 2u);
    EXPECT_EQ(bests[0].level, 2);
    EXPECT_EQ(bests[0].entry.rank, 1);
    EXPECT_EQ(bests[0].entry.ticks, 280u);
    EXPECT_EQ(bests[0].riders, 2);
    EXPECT_EQ(bests[1].level, 3);
    EXPECT_EQ(bests[1].entry.rank, 2);
    EXPECT_EQ(bests[1].entry.name, "Rider2");
    EXPECT_TRUE(store->bests(PHYSICS, idOf(77)).empty());
    const auto olderBests = store->bests(PHYSICS + 1, ana);
    ASSERT_EQ(olderBests.size(), 1u);
    EXPECT_EQ(olderBests[0].level, 1);
    EXPECT_EQ(store->records(PHYSICS + 1, 1)[0].riders, 1);
}

TEST_F(StoreContract, RequestsAreCountedPerKeyAndWindow) {
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(store->countRequest("addr:127.0.0.1:rides", 6000, 3)) << i;
    EXPECT_FALSE(store->countRequest("addr:127.0.0.1:rides", 6000, 3));
    EXPECT_FALSE(store->countRequest("addr:127.0.0.1:rides", 6000, 3));
    EXPECT_TRUE(store->countRequest("addr:127.0.0.1:rides", 6060, 3));
    EXPECT_TRUE(store->countRequest("addr:127.0.0.2:rides", 6000, 3));
    EXPECT_TRUE(another()->countRequest("addr:127.0.0.1:rides", 6060, 2)) << "the count is in the database";
    EXPECT_FALSE(store->countRequest("addr:127.0.0.1:rides", 6060, 2));
}

TEST_F(StoreContract, RidesKeptFromManyThreadsAreAllKept) {
    constexpr int THREADS = 16, RIDES = 20;
    std::vector<std::string> ids;
    for (int t = 0; t < THREADS; ++t) ids.push_back(addPlayer(t));
    std::vector<std::vector<KeptRide>> kept(THREADS);
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            try {
                for (int r = 0; r < RIDES; ++r) {
                    // Every player rides the same two levels, each ride a little faster.
                    kept[t].push_back(keep(ids[t], 1 + r % 2, 1000 - r - t * 1000 % 7, t * RIDES + r));
                    // And every thread sends one shared file of player 0 again.
                    const KeptRide shared = keep(ids[0], 9, 700, 100000);
                    EXPECT_EQ(shared.rideId, keep(ids[0], 9, 700, 100000).rideId);
                }
            } catch (const std::exception& e) {
                ++failed;
                ADD_FAILURE() << e.what();
            }
        });
    for (auto& t : threads) t.join();
    ASSERT_EQ(failed, 0);
    std::set<std::int64_t> rideIds;
    for (const auto& rides : kept)
        for (const KeptRide& k : rides) {
            EXPECT_FALSE(k.duplicate);
            EXPECT_TRUE(k.best);
            rideIds.insert(k.rideId);
            EXPECT_TRUE(store->rideFile(k.rideId));
        }
    EXPECT_EQ(rideIds.size(), static_cast<std::size_t>(THREADS * RIDES));
    for (int level : {1, 2}) {
        const Board board = store->board(PHYSICS, level, std::nullopt, THREADS, 0);
        EXPECT_EQ(board.riders, THREADS);
        for (const BoardEntry& e : board.top) {
            const int t = static_cast<int>(std::find(ids.begin(), ids.end(), e.playerId) - ids.begin());
            EXPECT_EQ(e.rideId, kept[t][RIDES - 3 + level].rideId) << "the last ride of the level is the best";
        }
    }
    EXPECT_EQ(store->board(PHYSICS, 9, std::nullopt, 20, 0).riders, 1);
}

TEST_F(StoreContract, AnUnreachableDatabaseIsUnavailableAndNamesNoPassword) {
    try {
        openStore("postgresql://rider:hunter2secret@127.0.0.1:1/records", m_folder);
        FAIL() << "a store opened on a closed port";
    } catch (const StoreUnavailable& e) {
        EXPECT_EQ(std::string(e.what()).find("hunter2secret"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("PostgreSQL"), std::string::npos) << e.what();
    }
}

TEST_F(StoreContract, ALostConnectionIsMadeAgainAtTheNextCall) {
    if (!fw::testing::testingPostgres()) GTEST_SKIP() << "a PostgreSQL matter";
    const std::string ana = addPlayer(1);
    ASSERT_TRUE(store->healthy());
    {
        // What a restart of the database does to the store's connections.
        pqxx::connection admin(m_db);
        admin.prepare("end_others",
                      "SELECT pg_terminate_backend(pid, $1) FROM pg_stat_activity "
                      "WHERE datname = current_database() AND pid <> pg_backend_pid()");
        pqxx::nontransaction(admin).exec_prepared("end_others", 5000);
    }
    EXPECT_THROW(store->player(ana), StoreUnavailable);
    ASSERT_TRUE(store->player(ana));
    EXPECT_EQ(store->player(ana)->name, "Rider1");
    EXPECT_TRUE(keep(ana, 1, 100, 1).best);
}

}  // namespace
}  // namespace fw::server
