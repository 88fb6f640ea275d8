// frostwheel-server: the records server (docs/api.md).
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

#include "code/RideFile.h"
#include "server/HttpSetup.h"
#include "server/Log.h"
#include "server/RecordsApi.h"
#include "server/RiderPool.h"
#include "server/ServerOptions.h"
#include "server/StaticFiles.h"
#include "server/Store.h"

namespace {

using namespace fw::server;

/// The checks run a little below the HTTP workers, so boards stay quick while rides are ridden.
constexpr int CHECKER_NICENESS = 5;

/// What `--db` names, without anything a URL might hold after its scheme (a password).
std::string databaseKind(const std::string& db, const std::filesystem::path& dataDir) {
    if (db.empty() || db == "sqlite") return "SQLite " + (dataDir / "frostwheel.sqlite").string();
    if (db.rfind("sqlite:", 0) == 0) return "SQLite " + db.substr(7);
    return "PostgreSQL";
}

int serve(const ServerOptions& o) {
    setLogQuiet(o.quiet);
    // SIGTERM and SIGINT are taken by one thread of their own, which stops the server; every
    // thread made after this leaves them to it.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    std::error_code ec;
    std::filesystem::create_directories(o.dataDir, ec);
    if (ec) {
        logFailure("the data folder " + o.dataDir.string() + " cannot be made: " + ec.message());
        return 1;
    }
    // The checkers are forked first, while the server has no other threads.
    std::unique_ptr<RiderPool> riders;
    try {
        riders = std::make_unique<RiderPool>(o.assetsDir, o.checkers, CHECKER_NICENESS);
    } catch (const std::exception& e) {
        logFailure(std::string("the rides cannot be checked on ") + o.assetsDir.string() + ": " + e.what());
        return 1;
    }

    std::unique_ptr<Store> store;
    try {
        store = openStore(o.db, o.dataDir);
        store->migrate();
    } catch (const StoreUnavailable& e) {
        logFailure(std::string("the database cannot be opened: ") + e.what());
        return 1;
    }
    httplib::Server http;
    configureHttp(http, o.threads);
    RecordsApi api(*store, *riders, {o.rateLimits, riders->levelCount()});
    http.set_pre_routing_handler([&api](const httplib::Request& req, httplib::Response& res) {
        if (!api.bodyAcceptable(req, res)) return httplib::Server::HandlerResponse::Handled;
        if (req.path.rfind("/api/", 0) == 0 && req.path != "/api/v1/health" && !api.admit(req, res))
            return httplib::Server::HandlerResponse::Handled;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    api.route(http);
    const int port = bindWithBacklog(http, o.listen, o.port);
    if (port <= 0) {
        logFailure("cannot listen on " + o.listen + ":" + std::to_string(o.port));
        return 1;
    }
    const std::string address = (o.listen.find(':') != std::string::npos ? "[" + o.listen + "]" : o.listen) + ":" +
                                std::to_string(port);
    StaticFolders folders{o.assetsDir / "promo/reclm", o.assetsDir / "promo/pictures", o.pageDir, address};
    routeStaticFiles(http, folders);

    std::atomic<bool> listenEnded{false};
    std::thread signals([&http, &listenEnded, stopping] {
        int signal = 0;
        sigwait(&stopping, &signal);
        // A stop that comes before the server has begun listening would be lost: it waits for it.
        while (!http.is_running() && !listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        http.stop();
    });
    logInfo("started: physics " + std::to_string(fw::PHYSICS_VERSION) + ", " + databaseKind(o.db, o.dataDir) +
            " (schema " + std::to_string(store->schemaVersion()) + "), " + std::to_string(riders->size()) +
            " checkers, " + std::to_string(o.threads) + " workers, rate limits " + (o.rateLimits ? "on" : "off"));
    std::printf("frostwheel-server: listening on http://%s\n", address.c_str());
    std::fflush(stdout);
    const bool listened = http.listen_after_bind();
    listenEnded = true;
    // A stop for another reason than a signal lets the signal thread go too.
    pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
    logInfo("stopped");
    return listened ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed = parseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fprintf(stderr, "frostwheel-server: %s\n%s", parsed.error.c_str(), serverUsage().c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(serverUsage().c_str(), stdout);
        return 0;
    }
    return serve(*parsed.options);
}
