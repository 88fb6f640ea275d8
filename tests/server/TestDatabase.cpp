#include "tests/server/TestDatabase.h"

#include <atomic>
#include <cstdlib>

namespace fw::testing {

bool testingPostgres() {
    const char* db = std::getenv("FROSTWHEEL_TEST_DB");
    return db && *db;
}

std::string freshDatabase(const std::filesystem::path& folder) {
    static std::atomic<int> made{0};
    return "sqlite:" + (folder / ("test" + std::to_string(made++) + ".sqlite")).string();
}

}  // namespace fw::testing
