#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/Schema.h"
#include "server/Store.h"

// The SQLite store: one file in WAL mode, every commit synced (synchronous=FULL) so a ride that
// was answered survives a crash or a power cut. Each thread has its own connection and keeps its
// prepared statements, so workers read side by side and write one at a time; the rate counters
// go through a second connection of the thread's that does not sync.

namespace fw::server {

namespace {

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}


/// The rank of a best among its board: 1 + the bests with fewer ticks.
constexpr const char* ENTRY_COLUMNS =
    "(SELECT COUNT(*) FROM bests o WHERE o.level = b.level AND o.physics = b.physics AND o.ticks < b.ticks) + 1, "
    "b.player_id, p.name, b.ticks, r.time_ms, b.ride_id, b.level";
constexpr const char* ENTRY_FROM =
    " FROM bests b JOIN players p ON p.id = b.player_id JOIN rides r ON r.id = b.ride_id ";
constexpr const char* BOARD_ORDER = " ORDER BY b.ticks, b.achieved_at, b.ride_id ";

class Statement {
public:
    explicit Statement(sqlite3_stmt* s) : m_stmt(s) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Statement& bind(int i, std::int64_t v) {
        check(sqlite3_bind_int64(m_stmt, i, v));
        return *this;
    }
    Statement& bind(int i, const std::string& v) {
        check(sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bindBlob(int i, const std::string& v) {
        check(sqlite3_bind_blob(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    /// True while a row is there; throws on an error.
    bool step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreUnavailable(std::string("SQLite: ") + sqlite3_errstr(rc));
    }
    /// Runs it through; false when a uniqueness rule refused it.
    bool runUnlessConflict() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        if ((sqlite3_extended_errcode(sqlite3_db_handle(m_stmt)) & 0xff) == SQLITE_CONSTRAINT) return false;
        throw StoreUnavailable(std::string("SQLite: ") + sqlite3_errstr(rc));
    }
    std::int64_t integer(int col) { return sqlite3_column_int64(m_stmt, col); }
    std::string text(int col) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, col))) : std::string();
    }

private:
    static void check(int rc) {
        if (rc != SQLITE_OK) throw StoreUnavailable(std::string("SQLite: ") + sqlite3_errstr(rc));
    }
    sqlite3_stmt* m_stmt;
};

/// One thread's connection with the statements it has prepared.
class Connection {
public:
    /// `durable`: every commit is synced (synchronous=FULL); otherwise only the WAL's checkpoints.
    Connection(const std::filesystem::path& file, bool durable) {
        const int rc = sqlite3_open_v2(file.c_str(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string why = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
            sqlite3_close(m_db);
            throw StoreUnavailable("SQLite cannot open " + file.string() + ": " + why);
        }
        sqlite3_busy_timeout(m_db, 5000);
        exec("PRAGMA journal_mode=WAL");
        exec(durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=ON");
        // Checkpoints run on the store's own thread (SqliteStore::keepCheckpointing): run at a
        // commit, they would stall the writer, and under steady reads the log would only grow.
        sqlite3_wal_autocheckpoint(m_db, 0);
    }
    ~Connection() {
        for (auto& [sql, stmt] : m_statements) sqlite3_finalize(stmt);
        sqlite3_close(m_db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            std::string why = message ? message : "error";
            sqlite3_free(message);
            throw StoreUnavailable("SQLite: " + why);
        }
    }
    Statement prepared(const std::string& sql) {
        auto it = m_statements.find(sql);
        if (it == m_statements.end()) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
                throw StoreUnavailable(std::string("SQLite: ") + sqlite3_errmsg(m_db));
            it = m_statements.emplace(sql, stmt).first;
        }
        return Statement(it->second);
    }
    /// Copies what the log holds into the database as far as no reader still needs it.
    void checkpoint() { sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr); }
    std::int64_t changes() { return sqlite3_changes(m_db); }
    std::int64_t lastRowId() { return sqlite3_last_insert_rowid(m_db); }

private:
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
};

/// A transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& c) : m_c(c) { m_c.exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!m_done) {
            try {
                m_c.exec("ROLLBACK");
            } catch (const StoreUnavailable&) {
            }
        }
    }
    void commit() {
        m_c.exec("COMMIT");
        m_done = true;
    }

private:
    Connection& m_c;
    bool m_done = false;
};

BoardEntry entryOf(Statement& s) {
    BoardEntry e;
    e.rank = static_cast<int>(s.integer(0));
    e.playerId = s.text(1);
    e.name = s.text(2);
    e.ticks = static_cast<std::uint32_t>(s.integer(3));
    e.timeMs = s.integer(4);
    e.rideId = s.integer(5);
    return e;
}

class SqliteStore : public Store {
public:
    explicit SqliteStore(std::filesystem::path file) : m_file(std::move(file)) {
        connection();
        m_checkpointer = std::thread([this] { keepCheckpointing(); });
    }
    ~SqliteStore() override {
        {
            std::lock_guard lock(m_checkpointMutex);
            m_stopping = true;
        }
        m_checkpointWake.notify_one();
        m_checkpointer.join();
    }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    void migrate() override {
        Connection& c = connection();
        c.exec("CREATE TABLE IF NOT EXISTS schema_migrations(version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)");
        for (int version = 1; version <= SCHEMA_VERSION; ++version) {
            Transaction t(c);
            bool applied = false;
            {
                Statement s = c.prepared("SELECT 1 FROM schema_migrations WHERE version = ?");
                s.bind(1, version);
                applied = s.step();
            }
            if (applied) continue;
            c.exec(schemaMigration(version, SqlDialect::Sqlite).c_str());
            c.prepared("INSERT INTO schema_migrations(version, applied_at) VALUES(?, ?)")
                .bind(1, version)
                .bind(2, nowMs())
                .step();
            t.commit();
        }
    }

    int schemaVersion() override {
        Statement s = connection().prepared("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
        return s.step() ? static_cast<int>(s.integer(0)) : 0;
    }

    bool createPlayer(const NewPlayer& p) override {
        std::lock_guard writing(m_writeMutex);
        Statement s = connection().prepared(
            "INSERT INTO players(id, name, name_key, secret_hash, created_at) VALUES(?, ?, ?, ?, ?)");
        s.bind(1, p.id).bind(2, p.name).bind(3, p.nameKey).bind(4, p.secretHash).bind(5, nowMs());
        return s.runUnlessConflict();
    }

    std::optional<PlayerRecord> player(const std::string& id) override {
        Statement s = connection().prepared("SELECT id, name, secret_hash FROM players WHERE id = ?");
        s.bind(1, id);
        if (!s.step()) return std::nullopt;
        return PlayerRecord{s.text(0), s.text(1), s.text(2)};
    }

    bool renamePlayer(const std::string& id, const std::string& name, const std::string& nameKey) override {
        std::lock_guard writing(m_writeMutex);
        Statement s = connection().prepared("UPDATE players SET name = ?, name_key = ? WHERE id = ?");
        s.bind(1, name).bind(2, nameKey).bind(3, id);
        return s.runUnlessConflict();
    }

    /// Rides that arrive while another batch is being committed wait and go in the next one:
    /// one transaction and one sync for all of them, and each is answered only once its batch
    /// is on disk.
    KeptRide keepRide(const CheckedRide& ride) override {
        PendingRide pending;
        pending.ride = &ride;
        std::unique_lock queue(m_queueMutex);
        m_queue.push_back(&pending);
        while (!pending.done) {
            if (m_committing) {
                m_batchDone.wait(queue);
                continue;
            }
            m_committing = true;
            std::vector<PendingRide*> batch;
            batch.swap(m_queue);
            queue.unlock();
            commitBatch(batch);
            queue.lock();
            m_committing = false;
            for (PendingRide* p : batch) p->done = true;
            m_batchDone.notify_all();
        }
        if (pending.failure) std::rethrow_exception(pending.failure);
        return pending.kept;
    }

    Board board(int physics, int level, const std::optional<std::string>& playerId, int topCount,
                int aroundCount) override {
        Connection& c = connection();
        Board out;
        out.riders = riders(c, physics, level);
        {
            Statement s = c.prepared(std::string("SELECT ") + ENTRY_COLUMNS + ENTRY_FROM +
                                     "WHERE b.level = ? AND b.physics = ?" + BOARD_ORDER + "LIMIT ?");
            s.bind(1, level).bind(2, physics).bind(3, topCount);
            while (s.step()) out.top.push_back(entryOf(s));
        }
        if (!playerId) return out;
        std::int64_t achievedAt = 0, position = 0;
        {
            Statement s = c.prepared(std::string("SELECT ") + ENTRY_COLUMNS + ", b.achieved_at" + ENTRY_FROM +
                                     "WHERE b.level = ? AND b.physics = ? AND b.player_id = ?");
            s.bind(1, level).bind(2, physics).bind(3, *playerId);
            if (!s.step()) return out;
            out.you = entryOf(s);
            achievedAt = s.integer(7);
        }
        {
            // The entries before the player's in the board's order.
            Statement s = c.prepared(
                "SELECT COUNT(*) FROM bests WHERE level = ? AND physics = ? AND (ticks < ? OR (ticks = ? AND "
                "(achieved_at < ? OR (achieved_at = ? AND ride_id < ?))))");
            s.bind(1, level).bind(2, physics).bind(3, out.you->ticks).bind(4, out.you->ticks);
            s.bind(5, achievedAt).bind(6, achievedAt).bind(7, out.you->rideId);
            s.step();
            position = s.integer(0);
        }
        const std::int64_t first = std::max<std::int64_t>(0, position - aroundCount);
        Statement s = c.prepared(std::string("SELECT ") + ENTRY_COLUMNS + ENTRY_FROM +
                                 "WHERE b.level = ? AND b.physics = ?" + BOARD_ORDER + "LIMIT ? OFFSET ?");
        s.bind(1, level).bind(2, physics).bind(3, position - first + 1 + aroundCount).bind(4, first);
        while (s.step()) out.around.push_back(entryOf(s));
        return out;
    }

    std::vector<LevelRecord> records(int physics, int levelCount) override {
        std::vector<LevelRecord> out;
        for (int level = 1; level <= levelCount; ++level) {
            Board b = board(physics, level, std::nullopt, 1, 0);
            LevelRecord r;
            r.level = level;
            r.riders = b.riders;
            if (!b.top.empty()) r.record = b.top.front();
            out.push_back(std::move(r));
        }
        return out;
    }

    std::vector<PlayerBest> bests(int physics, const std::string& playerId) override {
        Connection& c = connection();
        std::vector<PlayerBest> out;
        Statement s = c.prepared(std::string("SELECT ") + ENTRY_COLUMNS +
                                 ", (SELECT COUNT(*) FROM bests a WHERE a.level = b.level AND a.physics = b.physics)" +
                                 ENTRY_FROM + "WHERE b.physics = ? AND b.player_id = ? ORDER BY b.level");
        s.bind(1, physics).bind(2, playerId);
        while (s.step()) {
            PlayerBest best;
            best.entry = entryOf(s);
            best.level = static_cast<int>(s.integer(6));
            best.riders = s.integer(7);
            out.push_back(std::move(best));
        }
        return out;
    }

    std::optional<std::string> rideFile(std::int64_t rideId) override {
        Statement s = connection().prepared("SELECT file FROM rides WHERE id = ?");
        s.bind(1, rideId);
        if (!s.step()) return std::nullopt;
        return s.text(0);
    }

    bool countRequest(const std::string& key, std::int64_t windowStart, int limit) override {
        // A count lost to a power cut costs nothing, and every request counts: no sync for it.
        Connection& c = connection(m_counterConnections, false);
        std::lock_guard writing(m_writeMutex);
        // Now and then the windows that ended (the longest is an hour) are dropped.
        if (++m_counted % 1000 == 0)
            c.prepared("DELETE FROM rate_counters WHERE window_start < ?").bind(1, windowStart - 7200).step();
        Statement s = c.prepared(
            "INSERT INTO rate_counters(key, window_start, count) VALUES(?, ?, 1) "
            "ON CONFLICT(key, window_start) DO UPDATE SET count = count + 1 RETURNING count");
        s.bind(1, key).bind(2, windowStart);
        if (!s.step()) throw StoreUnavailable("SQLite: a rate counter was not counted");
        const std::int64_t count = s.integer(0);
        while (s.step()) {
        }
        return count <= limit;
    }

    bool healthy() override {
        try {
            Statement s = connection().prepared("SELECT 1");
            return s.step();
        } catch (const StoreUnavailable&) {
            return false;
        }
    }

private:
    struct PendingRide {
        const CheckedRide* ride = nullptr;
        KeptRide kept;
        std::exception_ptr failure;
        bool done = false;
    };

    void commitBatch(const std::vector<PendingRide*>& batch) {
        try {
            Connection& c = connection();
            std::lock_guard writing(m_writeMutex);
            Transaction t(c);
            for (PendingRide* p : batch) {
                // A ride that fails alone leaves the others of its batch as they were.
                c.exec("SAVEPOINT ride");
                try {
                    p->kept = keepOne(c, *p->ride);
                    c.exec("RELEASE ride");
                } catch (const StoreUnavailable&) {
                    p->failure = std::current_exception();
                    c.exec("ROLLBACK TO ride");
                    c.exec("RELEASE ride");
                }
            }
            t.commit();
        } catch (...) {
            for (PendingRide* p : batch)
                if (!p->failure) p->failure = std::current_exception();
        }
    }

    static KeptRide keepOne(Connection& c, const CheckedRide& ride) {
        KeptRide kept;
        const std::int64_t now = nowMs();
        {
            Statement s = c.prepared(
                "INSERT INTO rides(player_id, level, physics, ticks, time_ms, file_sha, file, created_at) "
                "VALUES(?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(player_id, file_sha) DO NOTHING");
            s.bind(1, ride.playerId).bind(2, ride.level).bind(3, ride.physics).bind(4, ride.ticks);
            s.bind(5, ride.timeMs).bind(6, ride.fileSha).bindBlob(7, ride.file).bind(8, now);
            s.step();
        }
        if (c.changes() == 0) {
            kept.duplicate = true;
            Statement s = c.prepared(
                "SELECT r.id, COALESCE(b.ride_id = r.id, 0) FROM rides r LEFT JOIN bests b ON b.level = r.level "
                "AND b.physics = r.physics AND b.player_id = r.player_id WHERE r.player_id = ? AND r.file_sha = ?");
            s.bind(1, ride.playerId).bind(2, ride.fileSha);
            if (!s.step()) throw StoreUnavailable("SQLite: a kept ride is missing");
            kept.rideId = s.integer(0);
            kept.best = s.integer(1) != 0;
            return kept;
        }
        kept.rideId = c.lastRowId();
        {
            Statement s = c.prepared(
                "INSERT INTO bests(level, physics, player_id, ticks, ride_id, achieved_at) VALUES(?, ?, ?, ?, ?, ?) "
                "ON CONFLICT(level, physics, player_id) DO UPDATE SET ticks = excluded.ticks, "
                "ride_id = excluded.ride_id, achieved_at = excluded.achieved_at WHERE excluded.ticks < bests.ticks");
            s.bind(1, ride.level).bind(2, ride.physics).bind(3, ride.playerId).bind(4, ride.ticks);
            s.bind(5, kept.rideId).bind(6, now);
            s.step();
        }
        kept.best = c.changes() > 0;
        return kept;
    }

    static std::int64_t riders(Connection& c, int physics, int level) {
        Statement s = c.prepared("SELECT COUNT(*) FROM bests WHERE level = ? AND physics = ?");
        s.bind(1, level).bind(2, physics);
        s.step();
        return s.integer(0);
    }

    using Connections = std::map<std::thread::id, std::unique_ptr<Connection>>;

    /// A few times a second the log is copied into the database, away from every request, so
    /// that it starts over whenever the readers let it and a commit never waits for a copy.
    void keepCheckpointing() {
        try {
            Connection c(m_file, true);
            std::unique_lock lock(m_checkpointMutex);
            while (!m_checkpointWake.wait_for(lock, std::chrono::milliseconds(200), [&] { return m_stopping; })) {
                lock.unlock();
                c.checkpoint();
                lock.lock();
            }
            c.checkpoint();
        } catch (const StoreUnavailable&) {
            // The store's own calls say what is wrong with the database.
        }
    }

    Connection& connection() { return connection(m_connections, true); }
    Connection& connection(Connections& connections, bool durable) {
        std::lock_guard lock(m_mutex);
        auto& slot = connections[std::this_thread::get_id()];
        if (!slot) slot = std::make_unique<Connection>(m_file, durable);
        return *slot;
    }

    std::filesystem::path m_file;
    std::mutex m_mutex;
    /// SQLite takes one writer at a time; the process's own writers queue here rather than
    /// in SQLite's busy handler, which sleeps and retries (that stays for other processes).
    std::mutex m_writeMutex;
    Connections m_connections;
    Connections m_counterConnections;
    std::atomic<std::uint64_t> m_counted{0};
    std::mutex m_queueMutex;
    std::condition_variable m_batchDone;
    std::vector<PendingRide*> m_queue;
    bool m_committing = false;
    std::mutex m_checkpointMutex;
    std::condition_variable m_checkpointWake;
    bool m_stopping = false;
    std::thread m_checkpointer;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::filesystem::path& file) {
    // SQLite counts its memory behind one lock that every allocation of every connection takes:
    // with hundreds of workers that lock is the whole server's bottleneck, and nothing reads
    // the counts. It can only be turned off before SQLite starts.
    static std::once_flag configured;
    std::call_once(configured, [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_initialize();
    });
    auto store = std::make_unique<SqliteStore>(file);
    return store;
}

}  // namespace fw::server
