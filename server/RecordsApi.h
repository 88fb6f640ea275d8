#pragma once
// The calls under /api/v1/ (docs/api.md): players, rides, boards, records, bests, health.

#include <httplib.h>

#include <optional>
#include <string>

#include "server/Store.h"

namespace fw::server {

class RiderPool;

struct ApiSettings {
    bool rateLimits = true;
    int levelCount = 20;
};

class RecordsApi {
public:
    RecordsApi(Store& store, RiderPool& riders, ApiSettings settings);

    /// Adds the calls' routes to `server`.
    void route(httplib::Server& server);
    /// Counts the request against its address's limit; false when it was answered 429.
    bool admit(const httplib::Request& req, httplib::Response& res);
    /// Refuses, before its body is read, a request whose body comes in chunks (411) or
    /// compressed (415): neither would be held to the body caps while it is read.
    bool bodyAcceptable(const httplib::Request& req, httplib::Response& res);

private:
    void createPlayer(const httplib::Request& req, httplib::Response& res);
    void renamePlayer(const httplib::Request& req, httplib::Response& res);
    void submitRide(const httplib::Request& req, httplib::Response& res);
    void board(const httplib::Request& req, httplib::Response& res);
    void records(const httplib::Request& req, httplib::Response& res);
    void rideFile(const httplib::Request& req, httplib::Response& res);
    void bests(const httplib::Request& req, httplib::Response& res);
    void health(const httplib::Request& req, httplib::Response& res);

    /// The calling player, or nullopt when the request was answered 401.
    std::optional<PlayerRecord> caller(const httplib::Request& req, httplib::Response& res);
    /// Counts one request against `key` in a window of `seconds`; false when answered 429.
    bool withinLimit(const std::string& key, int seconds, int limit, httplib::Response& res);
    /// The physics version the query names (the server's by default); nullopt when answered 400.
    std::optional<int> physicsOf(const httplib::Request& req, httplib::Response& res);

    Store& m_store;
    RiderPool& m_riders;
    ApiSettings m_settings;
};

}  // namespace fw::server
