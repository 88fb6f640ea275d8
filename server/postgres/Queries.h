#pragma once
// The PostgreSQL store's schema and every statement it prepares, by name.

#include <string_view>

namespace fw::server::postgres {

/// The migrations, in order: version N is MIGRATIONS[N - 1]. The SQLite store keeps the same
/// schema and versions. The board's keys lead with the level, so the boards could be spread by
/// level over the nodes of a distributed PostgreSQL-compatible database.
inline constexpr const char* MIGRATIONS[] = {
    R"(CREATE TABLE players(id TEXT PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,
                            secret_hash TEXT NOT NULL, created_at BIGINT NOT NULL);
       CREATE TABLE rides(id BIGSERIAL PRIMARY KEY, player_id TEXT NOT NULL REFERENCES players(id),
                          level INTEGER NOT NULL, physics INTEGER NOT NULL, ticks INTEGER NOT NULL,
                          time_ms BIGINT NOT NULL, file_sha TEXT NOT NULL, file BYTEA NOT NULL,
                          created_at BIGINT NOT NULL, UNIQUE(player_id, file_sha));
       CREATE TABLE bests(level INTEGER NOT NULL, physics INTEGER NOT NULL,
                          player_id TEXT NOT NULL REFERENCES players(id), ticks INTEGER NOT NULL,
                          ride_id BIGINT NOT NULL REFERENCES rides(id), achieved_at BIGINT NOT NULL,
                          PRIMARY KEY(level, physics, player_id));
       CREATE INDEX bests_board ON bests(level, physics, ticks, achieved_at, ride_id);
       CREATE TABLE rate_counters(key TEXT NOT NULL, window_start BIGINT NOT NULL, count INTEGER NOT NULL,
                                  PRIMARY KEY(key, window_start));)",
};
inline constexpr int SCHEMA_VERSION = static_cast<int>(std::size(MIGRATIONS));

inline constexpr const char* SCHEMA_MIGRATIONS_TABLE =
    "CREATE TABLE schema_migrations(version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)";

struct Query {
    const char* name;
    const char* sql;
};

// A board entry's columns: its rank (1 + the bests of the board with fewer ticks, so equal ticks
// share one), the player, the name shown, the ticks, the time and the ride.
#define FW_PG_ENTRY_COLUMNS                                                                                  \
    "(SELECT COUNT(*) FROM bests o WHERE o.level = b.level AND o.physics = b.physics AND o.ticks < b.ticks) " \
    "+ 1, b.player_id, p.name, b.ticks, r.time_ms, b.ride_id "
#define FW_PG_ENTRY_FROM " FROM bests b JOIN players p ON p.id = b.player_id JOIN rides r ON r.id = b.ride_id "
#define FW_PG_ENTRY FW_PG_ENTRY_COLUMNS FW_PG_ENTRY_FROM

inline constexpr Query QUERIES[] = {
    {"migration_lock", "SELECT pg_advisory_xact_lock($1)"},
    {"migrations_table", "SELECT to_regclass('schema_migrations') IS NOT NULL"},
    {"migration_applied", "SELECT 1 FROM schema_migrations WHERE version = $1"},
    {"migration_done", "INSERT INTO schema_migrations(version, applied_at) VALUES($1, $2)"},
    {"schema_version", "SELECT COALESCE(MAX(version), 0) FROM schema_migrations"},
    {"player_create",
     "INSERT INTO players(id, name, name_key, secret_hash, created_at) VALUES($1, $2, $3, $4, $5) "
     "ON CONFLICT DO NOTHING"},
    {"player", "SELECT id, name, secret_hash FROM players WHERE id = $1"},
    {"player_rename", "UPDATE players SET name = $2, name_key = $3 WHERE id = $1"},
    {"ride_keep",
     "INSERT INTO rides(player_id, level, physics, ticks, time_ms, file_sha, file, created_at) "
     "VALUES($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT(player_id, file_sha) DO NOTHING RETURNING id"},
    {"ride_kept",
     "SELECT r.id, COALESCE(b.ride_id = r.id, false) FROM rides r LEFT JOIN bests b ON b.level = r.level "
     "AND b.physics = r.physics AND b.player_id = r.player_id WHERE r.player_id = $1 AND r.file_sha = $2"},
    {"best_improve",
     "INSERT INTO bests(level, physics, player_id, ticks, ride_id, achieved_at) VALUES($1, $2, $3, $4, $5, $6) "
     "ON CONFLICT(level, physics, player_id) DO UPDATE SET ticks = excluded.ticks, ride_id = excluded.ride_id, "
     "achieved_at = excluded.achieved_at WHERE excluded.ticks < bests.ticks RETURNING ride_id"},
    {"board_riders", "SELECT COUNT(*) FROM bests WHERE level = $1 AND physics = $2"},
    {"board_top",
     "SELECT " FW_PG_ENTRY
     "WHERE b.level = $1 AND b.physics = $2 ORDER BY b.ticks, b.achieved_at, b.ride_id LIMIT $3"},
    {"board_you",
     "SELECT " FW_PG_ENTRY_COLUMNS ", b.achieved_at" FW_PG_ENTRY_FROM "WHERE b.level = $1 AND b.physics = $2 AND b.player_id = $3"},
    // Those just above and just below an entry in the board's order (ticks, achieved_at, ride_id).
    {"board_above",
     "SELECT " FW_PG_ENTRY
     "WHERE b.level = $1 AND b.physics = $2 AND (b.ticks, b.achieved_at, b.ride_id) < ($3, $4, $5) "
     "ORDER BY b.ticks DESC, b.achieved_at DESC, b.ride_id DESC LIMIT $6"},
    {"board_below",
     "SELECT " FW_PG_ENTRY
     "WHERE b.level = $1 AND b.physics = $2 AND (b.ticks, b.achieved_at, b.ride_id) > ($3, $4, $5) "
     "ORDER BY b.ticks, b.achieved_at, b.ride_id LIMIT $6"},
    // Each level's riders and its record (the first of its board), nobody's where nobody rode it.
    {"level_records",
     "SELECT g.level, (SELECT COUNT(*) FROM bests c WHERE c.level = g.level AND c.physics = $1), "
     "t.player_id, t.name, t.ticks, t.time_ms, t.ride_id FROM generate_series(1, $2) AS g(level) "
     "LEFT JOIN LATERAL (SELECT b.player_id, p.name, b.ticks, r.time_ms, b.ride_id" FW_PG_ENTRY_FROM
     "WHERE b.level = g.level AND b.physics = $1 ORDER BY b.ticks, b.achieved_at, b.ride_id LIMIT 1) t ON true "
     "ORDER BY g.level"},
    {"player_bests",
     "SELECT " FW_PG_ENTRY_COLUMNS
     ", b.level, (SELECT COUNT(*) FROM bests a WHERE a.level = b.level AND a.physics = b.physics)" FW_PG_ENTRY_FROM
     "WHERE b.physics = $1 AND b.player_id = $2 ORDER BY b.level"},
    {"ride_file", "SELECT file FROM rides WHERE id = $1"},
    {"rate_count",
     "INSERT INTO rate_counters(key, window_start, count) VALUES($1, $2, 1) "
     "ON CONFLICT(key, window_start) DO UPDATE SET count = rate_counters.count + 1 RETURNING count"},
    {"rate_forget", "DELETE FROM rate_counters WHERE window_start < $1"},
    {"health", "SELECT 1"},
};

#undef FW_PG_ENTRY
#undef FW_PG_ENTRY_FROM
#undef FW_PG_ENTRY_COLUMNS

}  // namespace fw::server::postgres
