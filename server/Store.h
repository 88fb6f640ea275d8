#pragma once
// Where the server keeps its players, rides, boards and rate counters: one schema, kept in
// SQLite (the default, a file in the data folder) or PostgreSQL. A store is used by every HTTP
// worker at once; each implementation keeps a connection per thread or a pool of them, and every
// query goes through a prepared statement. A server process keeps no state of its own beyond
// its store, so any number of them can serve one PostgreSQL.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fw::server {

/// The database could not be reached or refused a query: answered 503, never shown in detail.
struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct NewPlayer {
    std::string id;          ///< 32 hexadecimal digits
    std::string name;        ///< as shown: NFC, trimmed
    std::string nameKey;     ///< the case-folded name the uniqueness is kept on
    std::string secretHash;  ///< SHA-256 of the secret, 64 hexadecimal digits
};

struct PlayerRecord {
    std::string id;
    std::string name;
    std::string secretHash;
};

/// A ride that the server rode and found a win on a level it knows.
struct CheckedRide {
    std::string playerId;
    int physics = 0;
    int level = 0;
    std::uint32_t ticks = 0;
    std::int64_t timeMs = 0;
    std::string fileSha;  ///< SHA-256 of the file's bytes, hex: one player keeps a file once
    std::string file;     ///< the file's bytes as sent
};

struct KeptRide {
    std::int64_t rideId = 0;
    bool duplicate = false;  ///< the player had sent this file before (nothing new was kept)
    bool best = false;       ///< the ride is now the player's best on the level
};

struct BoardEntry {
    int rank = 0;  ///< 1 + the players with fewer ticks: equal ticks share a rank
    std::string playerId;
    std::string name;
    std::uint32_t ticks = 0;
    std::int64_t timeMs = 0;
    std::int64_t rideId = 0;
};

struct Board {
    std::int64_t riders = 0;
    std::vector<BoardEntry> top;     ///< the best `topCount`, by ticks then by who rode first
    std::vector<BoardEntry> around;  ///< the player's entry with up to `aroundCount` each side
    std::optional<BoardEntry> you;
};

struct LevelRecord {
    int level = 0;
    std::int64_t riders = 0;
    std::optional<BoardEntry> record;
};

struct PlayerBest {
    int level = 0;
    BoardEntry entry;
    std::int64_t riders = 0;
};

class Store {
public:
    virtual ~Store() = default;

    /// Applies the migrations the database has not seen yet, in order, each in one transaction
    /// (several servers starting at once apply each once). Called once at start.
    virtual void migrate() = 0;
    /// The schema version after `migrate`.
    virtual int schemaVersion() = 0;

    /// False when the name key is taken (nothing is kept).
    virtual bool createPlayer(const NewPlayer& player) = 0;
    virtual std::optional<PlayerRecord> player(const std::string& id) = 0;
    /// False when another player holds the name key.
    virtual bool renamePlayer(const std::string& id, const std::string& name, const std::string& nameKey) = 0;

    /// Keeps the ride and makes it the player's best on its level when it has fewer ticks than
    /// the best kept (or none), in one transaction that is durable when this returns.
    virtual KeptRide keepRide(const CheckedRide& ride) = 0;
    virtual Board board(int physics, int level, const std::optional<std::string>& playerId, int topCount,
                        int aroundCount) = 0;
    /// The record of each of the levels 1..`levelCount`.
    virtual std::vector<LevelRecord> records(int physics, int levelCount) = 0;
    virtual std::vector<PlayerBest> bests(int physics, const std::string& playerId) = 0;
    /// The file's bytes of a kept ride.
    virtual std::optional<std::string> rideFile(std::int64_t rideId) = 0;

    /// Counts one request against `key` ("addr:127.0.0.1:rides") in the window that starts at
    /// `windowStart` (seconds since the epoch) and says whether the count is still within
    /// `limit`. Windows that have ended are dropped now and then.
    virtual bool countRequest(const std::string& key, std::int64_t windowStart, int limit) = 0;

    /// True when the database answers (the health call).
    virtual bool healthy() = 0;
};

/// Opens the store a `--db` setting names: "" or "sqlite" for `<dataDir>/frostwheel.sqlite`,
/// "sqlite:PATH" for another file, "postgresql://..." (or "postgres://...") for PostgreSQL.
/// Throws StoreUnavailable with a reason that names no password when it cannot.
std::unique_ptr<Store> openStore(const std::string& dbSetting, const std::filesystem::path& dataDir);

}  // namespace fw::server

namespace fw::server {

/// The two stores, behind `openStore` (server/SqliteStore.cpp, server/postgres/PostgresStore.cpp).
std::unique_ptr<Store> openSqliteStore(const std::filesystem::path& file);
std::unique_ptr<Store> openPostgresStore(const std::string& url);

}  // namespace fw::server
