/*
 * Chooses the store from the text of the database setting; an empty one means SQLite in the data
 * directory.
 */
#include "server/Store.h"

namespace fw::server {

std::unique_ptr<Store> openStore(const std::string& dbSetting, const std::filesystem::path& dataDir) {
    if (dbSetting.rfind("postgresql://", 0) == 0 || dbSetting.rfind("postgres://", 0) == 0)
        return openPostgresStore(dbSetting);
    if (dbSetting.empty() || dbSetting == "sqlite") return openSqliteStore(dataDir / "frostwheel.sqlite");
    if (dbSetting.rfind("sqlite:", 0) == 0) return openSqliteStore(dbSetting.substr(7));
    throw StoreUnavailable("--db: '" + dbSetting.substr(0, dbSetting.find(':')) +
                           "' is neither sqlite nor postgresql");
}

}  // namespace fw::server
