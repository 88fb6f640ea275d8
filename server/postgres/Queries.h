#pragma once
// Every statement the PostgreSQL store prepares, by name (the schema is server/Schema.h).

namespace fw::server::postgres {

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
    // A whole board in one statement: its riders (on every row, and on the one row of an empty
    // board), then part 0, the top $4; part 1, up to $5 entries just above the player $3 (in
    // the board's order: ticks, achieved_at, ride_id); part 2, the player's own entry and up to
    // $5 below it.
    {"board",
     "WITH me AS (SELECT ticks, achieved_at, ride_id FROM bests WHERE level = $1 AND physics = $2 AND player_id = $3), "
     "shown AS ((SELECT 0 AS part, b.player_id, b.ticks, b.achieved_at, b.ride_id FROM bests b "
     "WHERE b.level = $1 AND b.physics = $2 ORDER BY b.ticks, b.achieved_at, b.ride_id LIMIT $4) "
     "UNION ALL (SELECT 1, b.player_id, b.ticks, b.achieved_at, b.ride_id FROM bests b, me "
     "WHERE b.level = $1 AND b.physics = $2 AND (b.ticks, b.achieved_at, b.ride_id) < (me.ticks, me.achieved_at, me.ride_id) "
     "ORDER BY b.ticks DESC, b.achieved_at DESC, b.ride_id DESC LIMIT $5) "
     "UNION ALL (SELECT 2, b.player_id, b.ticks, b.achieved_at, b.ride_id FROM bests b, me "
     "WHERE b.level = $1 AND b.physics = $2 AND (b.ticks, b.achieved_at, b.ride_id) >= (me.ticks, me.achieved_at, me.ride_id) "
     "ORDER BY b.ticks, b.achieved_at, b.ride_id LIMIT $5 + 1)) "
     "SELECT c.riders, s.part, "
     "(SELECT COUNT(*) FROM bests o WHERE o.level = $1 AND o.physics = $2 AND o.ticks < s.ticks) + 1, "
     "s.player_id, p.name, s.ticks, r.time_ms, s.ride_id "
     "FROM (SELECT COUNT(*) AS riders FROM bests WHERE level = $1 AND physics = $2) c LEFT JOIN "
     "(shown s JOIN players p ON p.id = s.player_id JOIN rides r ON r.id = s.ride_id) ON true "
     "ORDER BY s.part, s.ticks, s.achieved_at, s.ride_id"},
    // Each level's riders and its record (the first of its board), nobody's where nobody rode it.
    {"level_records",
     "SELECT g.level, (SELECT COUNT(*) FROM bests c WHERE c.level = g.level AND c.physics = $1), 1, "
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
