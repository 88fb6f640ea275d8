/*
 * Answers each store call from PostgreSQL. A call borrows one connection through withSession, runs
 * statements prepared under the names in Queries.h, and copies the rows into the plain structs of
 * Store.h before the connection goes back. Migrations, players and rides are written in a
 * pqxx::work, which rolls back unless it is committed; reads and rate counters use a
 * nontransaction, where each statement stands alone. On a new database migrate must run before any
 * call that touches the tables.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "server/Schema.h"
#include "server/Store.h"
#include "server/postgres/Queries.h"
#include "server/postgres/SessionPool.h"

// The PostgreSQL store: a pool of connections, each with every statement prepared on it. Any
// number of servers can share one database: the only state is in it, and migrations are applied
// under an advisory lock.

namespace fw::server {

namespace {

using postgres::unavailableReason;

// Wall-clock milliseconds since the Unix epoch, taken from this process and not from the database.
// The value kept as achieved_at decides the order of equal ticks on a board.
std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

/// The key of the advisory lock the migrations are applied under ("FrstWhl").
constexpr std::int64_t MIGRATION_LOCK = 0x46727374576886c;

/// The entry in the six columns from `first`: rank, player, name, ticks, time, ride.
BoardEntry entryOf(const pqxx::row& row, pqxx::row::size_type first = 0) {
    BoardEntry e;
    e.rank = row[first].as<int>();
    e.playerId = row[first + 1].as<std::string>();
    e.name = row[first + 2].as<std::string>();
    e.ticks = row[first + 3].as<std::uint32_t>();
    e.timeMs = row[first + 4].as<std::int64_t>();
    e.rideId = row[first + 5].as<std::int64_t>();
    return e;
}

// With 8 cores this gives 16 and with 64 it is cut to 32. An unknown core count is reported as 0,
// which the lower bound raises to 4.
std::size_t poolCapacity() {
    // Enough for every core to wait on the database once or twice, and few enough that a
    // handful of servers stay within PostgreSQL's default hundred connections.
    return std::clamp<std::size_t>(2 * std::thread::hardware_concurrency(), 4, 32);
}

class PostgresStore : public Store {
public:
    explicit PostgresStore(const std::string& url) : m_pool(url, poolCapacity()) {
        // The pool connects only when asked, so this empty call makes an unreachable database fail
        // here, while the store is being opened, and not at the first request.
        withSession([](pqxx::connection&) { return 0; });
    }

    void migrate() override {
        withSession([](pqxx::connection& c) {
            for (int version = 1; version <= SCHEMA_VERSION; ++version) {
                pqxx::work w(c);
                // The lock comes before both checks, so two servers starting together cannot both
                // find a version missing. It belongs to the transaction and is released by the
                // commit or the rollback, then taken again for the next version.
                w.exec_prepared("migration_lock", MIGRATION_LOCK);
                if (!w.exec_prepared1("migrations_table")[0].as<bool>()) w.exec(SCHEMA_MIGRATIONS_TABLE);
                // Leaving without a commit rolls back a transaction that changed nothing, because
                // a history table created just above would be empty and could not hold this
                // version.
                if (!w.exec_prepared("migration_applied", version).empty()) continue;
                w.exec(schemaMigration(version, SqlDialect::Postgres));
                // Recorded in the same transaction as the schema change, so a failure leaves
                // neither behind and the next start tries this version again.
                w.exec_prepared("migration_done", version, nowMs());
                w.commit();
            }
            return 0;
        });
    }

    int schemaVersion() override {
        return withSession([](pqxx::connection& c) {
            pqxx::nontransaction n(c);
            return n.exec_prepared1("schema_version")[0].as<int>();
        });
    }

    bool createPlayer(const NewPlayer& p) override {
        return withSession([&](pqxx::connection& c) {
            pqxx::work w(c);
            // The statement skips a conflicting row without raising an error, so a taken name key
            // shows up as 0 affected rows and a new player as 1.
            const auto r = w.exec_prepared("player_create", p.id, p.name, p.nameKey, p.secretHash, nowMs());
            w.commit();
            return r.affected_rows() == 1;
        });
    }

    std::optional<PlayerRecord> player(const std::string& id) override {
        return withSession([&](pqxx::connection& c) -> std::optional<PlayerRecord> {
            pqxx::nontransaction n(c);
            const auto r = n.exec_prepared("player", id);
            if (r.empty()) return std::nullopt;
            return PlayerRecord{r[0][0].as<std::string>(), r[0][1].as<std::string>(), r[0][2].as<std::string>()};
        });
    }

    bool renamePlayer(const std::string& id, const std::string& name, const std::string& nameKey) override {
        return withSession([&](pqxx::connection& c) {
            // The violation has to be caught inside the callback: it is also a pqxx::sql_error,
            // which withSession would turn into StoreUnavailable. The transaction is already
            // rolled back when the handler runs.
            try {
                pqxx::work w(c);
                w.exec_prepared("player_rename", id, name, nameKey);
                w.commit();
                return true;
            } catch (const pqxx::unique_violation&) {
                return false;
            }
        });
    }

    KeptRide keepRide(const CheckedRide& ride) override {
        return withSession([&](pqxx::connection& c) {
            pqxx::work w(c);
            KeptRide kept;
            const std::int64_t now = nowMs();
            // An id comes back only for a new row; the same player and file hash give an empty
            // result. The binarystring sends the file as raw bytes, so zero bytes in it survive.
            const auto inserted =
                w.exec_prepared("ride_keep", ride.playerId, ride.level, ride.physics, ride.ticks, ride.timeMs,
                                ride.fileSha, pqxx::binarystring(ride.file), now);
            if (inserted.empty()) {
                // Kept before (perhaps a moment ago by another worker: the insert waited for it).
                const auto r = w.exec_prepared1("ride_kept", ride.playerId, ride.fileSha);
                kept.duplicate = true;
                kept.rideId = r[0].as<std::int64_t>();
                kept.best = r[1].as<bool>();
                // Nothing was written on this path, so the transaction may end without a commit.
                return kept;
            }
            kept.rideId = inserted[0][0].as<std::int64_t>();
            // A row comes back only when the player had no best here or this ride has fewer ticks.
            // Against a best of 5000, a ride of 4990 replaces it, while another of 5000 returns
            // nothing and the earlier ride stays.
            kept.best = !w.exec_prepared("best_improve", ride.level, ride.physics, ride.playerId, ride.ticks,
                                         kept.rideId, now)
                             .empty();
            w.commit();
            return kept;
        });
    }

    Board board(int physics, int level, const std::optional<std::string>& playerId, int topCount,
                int aroundCount) override {
        return withSession([&](pqxx::connection& c) {
            // One statement reads the whole board, so the rider count, ranks and entries agree
            // with each other without a transaction around them.
            pqxx::nontransaction n(c);
            // No player has the id "": without one, only the top is read.
            const auto rows = n.exec_prepared("board", level, physics, playerId.value_or(""), topCount, aroundCount);
            Board out;
            for (const auto& row : rows) {
                out.riders = row[0].as<std::int64_t>();
                // An empty board still yields one row, with 0 riders and a null part, and it has
                // no entry to read.
                if (row[1].is_null()) continue;
                const BoardEntry e = entryOf(row, 2);
                // Part 0 is the top; parts 1 and 2 are the entries above the player, then the
                // player and those below. Rows arrive in that order, so with distinct ticks, rank
                // 50 and aroundCount 2, `around` holds ranks 48 to 52. A player within the top
                // appears in both lists.
                if (row[1].as<int>() == 0) {
                    out.top.push_back(e);
                    continue;
                }
                if (!out.you && e.playerId == playerId) out.you = e;
                out.around.push_back(e);
            }
            return out;
        });
    }

    std::vector<LevelRecord> records(int physics, int levelCount) override {
        return withSession([&](pqxx::connection& c) {
            pqxx::nontransaction n(c);
            std::vector<LevelRecord> out;
            for (const auto& row : n.exec_prepared("level_records", physics, levelCount)) {
                LevelRecord r;
                r.level = row[0].as<int>();
                r.riders = row[1].as<std::int64_t>();
                // Column 3 is the record's player. It is null on a level nobody rode, while the
                // rank in column 2 is a constant 1 and cannot tell.
                if (!row[3].is_null()) r.record = entryOf(row, 2);
                out.push_back(std::move(r));
            }
            return out;
        });
    }

    std::vector<PlayerBest> bests(int physics, const std::string& playerId) override {
        return withSession([&](pqxx::connection& c) {
            pqxx::nontransaction n(c);
            std::vector<PlayerBest> out;
            for (const auto& row : n.exec_prepared("player_bests", physics, playerId)) {
                PlayerBest best;
                // Here the entry's six columns come first, with the level and rider count after
                // them.
                best.entry = entryOf(row);
                best.level = row[6].as<int>();
                best.riders = row[7].as<std::int64_t>();
                out.push_back(std::move(best));
            }
            return out;
        });
    }

    std::optional<std::string> rideFile(std::int64_t rideId) override {
        return withSession([&](pqxx::connection& c) -> std::optional<std::string> {
            pqxx::nontransaction n(c);
            const auto r = n.exec_prepared("ride_file", rideId);
            if (r.empty()) return std::nullopt;
            return pqxx::binarystring(r[0][0]).str();
        });
    }

    // The count includes this request, so with a limit of 60 the 60th passes and the 61st does
    // not. Every 1000th call in this process also deletes old windows: at windowStart 36000, those
    // that began before 28800.
    bool countRequest(const std::string& key, std::int64_t windowStart, int limit) override {
        return withSession([&](pqxx::connection& c) {
            pqxx::nontransaction n(c);
            // Now and then the windows that ended (the longest is an hour) are dropped.
            if (++m_counted % 1000 == 0) n.exec_prepared("rate_forget", windowStart - 7200);
            return n.exec_prepared1("rate_count", key, windowStart)[0].as<std::int64_t>() <= limit;
        });
    }

    bool healthy() override {
        // Waiting in vain for a free session counts as unhealthy too, since the pool reports it
        // with the same exception.
        try {
            return withSession([](pqxx::connection& c) {
                pqxx::nontransaction n(c);
                return n.exec_prepared1("health")[0].as<int>() == 1;
            });
        } catch (const StoreUnavailable&) {
            return false;
        }
    }

private:
    /// Runs `work` on a lent connection; whatever the database or the network did wrong becomes
    /// StoreUnavailable (a broken connection is dropped, so the next call connects again).
    template <class Work>
    auto withSession(Work&& work) -> decltype(work(std::declval<pqxx::connection&>())) {
        // Taken outside the try block so that the handlers can still mark the lease. The
        // callback's transaction ends before the lease does, so a connection never goes back with
        // one open.
        auto lease = m_pool.take();
        try {
            return work(lease.connection());
        } catch (const pqxx::broken_connection& e) {
            // The handlers run from the specific types to pqxx::failure, their common base; placed
            // first, that one would catch them all.
            lease.lost();
            throw StoreUnavailable(unavailableReason("the connection was lost", e));
        } catch (const pqxx::in_doubt_error& e) {
            lease.lost();
            throw StoreUnavailable(unavailableReason("the connection was lost while committing", e));
        } catch (const pqxx::sql_error& e) {
            // A refused statement usually leaves the session usable, so it is dropped only if it
            // has closed. Only the SQLSTATE is passed on, which keeps the server's message and its
            // values out of the error.
            if (!lease.connection().is_open()) lease.lost();
            throw StoreUnavailable("PostgreSQL refused a statement (SQLSTATE " + e.sqlstate() + ")");
        } catch (const pqxx::failure& e) {
            if (!lease.connection().is_open()) lease.lost();
            throw StoreUnavailable(unavailableReason("a statement failed", e));
        }
    }

    postgres::SessionPool m_pool;
    // Shared by all HTTP workers, hence atomic.
    std::atomic<std::uint64_t> m_counted{0};
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& url) { return std::make_unique<PostgresStore>(url); }

}  // namespace fw::server
