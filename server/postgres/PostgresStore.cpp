#include "server/Store.h"

namespace fw::server {

std::unique_ptr<Store> openPostgresStore(const std::string& url) {
    throw StoreUnavailable("the PostgreSQL store is not built yet");
}

}  // namespace fw::server
