/*
 * Gives each test a database setting of its own: a numbered SQLite path in the caller's folder or,
 * when the environment names a PostgreSQL cluster, a database created there at once. A counter
 * shared by all calls in the process keeps the names apart.
 */
#include "tests/server/TestDatabase.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <pqxx/pqxx>

namespace fw::testing {

namespace {

const char* clusterUrl() { return std::getenv("FROSTWHEEL_TEST_DB"); }

/// The cluster's URL with its database swapped for `name`.
std::string databaseUrl(const std::string& cluster, const std::string& name) {
    const auto hostStart = cluster.find("://");
    const auto slash = cluster.find('/', hostStart == std::string::npos ? 0 : hostStart + 3);
    const auto query = cluster.find('?');
    // Without a path the host ends at the query or at the end of the text: h:5432?x=1 with name t
    // becomes h:5432/t?x=1.
    const auto hostEnd = slash == std::string::npos ? std::min(query, cluster.size()) : slash;
    return cluster.substr(0, hostEnd) + "/" + name + (query == std::string::npos ? "" : cluster.substr(query));
}

}  // namespace

bool testingPostgres() {
    const char* db = clusterUrl();
    return db && *db;
}

std::string freshDatabase(const std::filesystem::path& folder) {
    static std::atomic<int> made{0};
    const int n = made++;
    if (!testingPostgres()) return "sqlite:" + (folder / ("test" + std::to_string(n) + ".sqlite")).string();
    // The name is made of digits only: CREATE DATABASE takes no bound parameter.
    const std::string name = "fw_test_" + std::to_string(::getpid()) + "_" + std::to_string(n);
    pqxx::connection admin(clusterUrl());
    // PostgreSQL refuses CREATE DATABASE inside a transaction block, hence nontransaction.
    pqxx::nontransaction(admin).exec("CREATE DATABASE " + name);
    return databaseUrl(clusterUrl(), name);
}

}  // namespace fw::testing
