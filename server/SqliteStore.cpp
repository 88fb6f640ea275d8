#include "server/Store.h"

namespace fw::server {

std::unique_ptr<Store> openSqliteStore(const std::filesystem::path& file) {
    throw StoreUnavailable("the SQLite store is not built yet");
}

}  // namespace fw::server
