#pragma once
// The database a server test runs on: a fresh SQLite file by default, or, when the run was
// started by tests/server/with-postgres.sh (FROSTWHEEL_TEST_DB names a PostgreSQL server), a
// fresh database of its own on that cluster.

#include <filesystem>
#include <string>

namespace fw::testing {

/// True when this run's tests use PostgreSQL.
bool testingPostgres();
/// A `--db` setting naming a new, empty database for one test (`folder` holds a SQLite file).
std::string freshDatabase(const std::filesystem::path& folder);

}  // namespace fw::testing
