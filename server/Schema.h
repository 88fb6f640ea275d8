#pragma once
// The records' schema, one text for both stores: version N is schemaMigration(N, ...). The two
// dialects differ only in how a ride's id is made and in the type of a file's bytes. The
// board's keys lead with the level, so the boards could be spread by level over the nodes of a
// distributed PostgreSQL-compatible database.

#include <string>

namespace fw::server {

enum class SqlDialect { Sqlite, Postgres };

inline constexpr int SCHEMA_VERSION = 1;

/// The table of the versions applied, made before the first migration.
inline constexpr const char* SCHEMA_MIGRATIONS_TABLE =
    "CREATE TABLE schema_migrations(version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)";

/// The statements that take the schema from version - 1 to `version` (1..SCHEMA_VERSION).
inline std::string schemaMigration(int version, SqlDialect dialect) {
    if (version != 1) return {};
    const bool pg = dialect == SqlDialect::Postgres;
    return std::string(R"(CREATE TABLE players(id TEXT PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,
                            secret_hash TEXT NOT NULL, created_at BIGINT NOT NULL);
       CREATE TABLE rides(id )") +
           (pg ? "BIGSERIAL" : "INTEGER") + R"( PRIMARY KEY, player_id TEXT NOT NULL REFERENCES players(id),
                          level INTEGER NOT NULL, physics INTEGER NOT NULL, ticks INTEGER NOT NULL,
                          time_ms BIGINT NOT NULL, file_sha TEXT NOT NULL, file )" +
           (pg ? "BYTEA" : "BLOB") + R"( NOT NULL,
                          created_at BIGINT NOT NULL, UNIQUE(player_id, file_sha));
       CREATE TABLE bests(level INTEGER NOT NULL, physics INTEGER NOT NULL,
                          player_id TEXT NOT NULL REFERENCES players(id), ticks INTEGER NOT NULL,
                          ride_id BIGINT NOT NULL REFERENCES rides(id), achieved_at BIGINT NOT NULL,
                          PRIMARY KEY(level, physics, player_id));
       CREATE INDEX bests_board ON bests(level, physics, ticks, achieved_at, ride_id);
       CREATE TABLE rate_counters(key TEXT NOT NULL, window_start BIGINT NOT NULL, count INTEGER NOT NULL,
                                  PRIMARY KEY(key, window_start));)";
}

}  // namespace fw::server
