/*
 * Prepares an HTTP server in two steps: configureHttp sets its limits and failure handlers,
 * bindWithBacklog opens its port. Errors without a body and exceptions escaping a handler both end
 * in refuse, so clients get the same JSON shape either way.
 */
#include "server/HttpSetup.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>

#include "server/HttpReplies.h"
#include "server/Log.h"
#include "server/Store.h"

namespace fw::server {

namespace {

constexpr std::size_t MAX_BODY_BYTES = 64 * 1024;
constexpr int TIMEOUT_SECONDS = 5;
constexpr int LISTEN_BACKLOG = 4096;

// Words for the client to go with errorCodeOf: a 405 has the general code "bad-request", and only
// this text says that the method was the trouble.
std::string reasonOf(int status) {
    switch (status) {
    case 404: return "no such call or file";
    case 413: return "the body is over 64 KB";
    case 400: return "the request is malformed";
    case 405: return "that method is not served here";
    default: return "the request was refused";
    }
}

}  // namespace

void configureHttp(httplib::Server& server, int threads) {
    // The library's pool size is fixed when it is built; this is the only way to choose it.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(100000);
    server.set_keep_alive_timeout(TIMEOUT_SECONDS);
    server.set_read_timeout(TIMEOUT_SECONDS, 0);
    server.set_write_timeout(TIMEOUT_SECONDS, 0);
    server.set_payload_max_length(MAX_BODY_BYTES);
    // Returning Unhandled leaves the response as the handler wrote it; only an empty body is
    // filled in here.
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& res) {
            // A handler's own refusal already carries its JSON.
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            refuse(res, res.status, errorCodeOf(res.status), reasonOf(res.status));
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "an unknown exception";
        try {
            // Rethrowing is the only way to look inside an exception_ptr. Anything not derived
            // from std::exception keeps the default text.
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        // The exception's own text goes to the log only; the client gets a fixed sentence.
        logFailure(req.method + " " + req.path + " failed: " + what);
        refuse(res, 503, "unavailable", "the server could not answer; try again later");
    });
}

int bindWithBacklog(httplib::Server& server, const std::string& host, int port) {
    // Shared ownership, because the server keeps the callback after this function returns. -1
    // means no socket has been created yet.
    auto listening = std::make_shared<std::atomic<int>>(-1);
    server.set_socket_options([listening](socket_t fd) {
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening->store(fd);
    });
    int bound = -1;
    // Port 0 lets the system choose, so the result comes from the library; otherwise the requested
    // port is returned, and -1 stays if binding fails.
    if (port == 0)
        bound = server.bind_to_any_port(host);
    else if (server.bind_to_port(host, port))
        bound = port;
    // The library listens with a backlog of 5; a burst of connections would be refused.
    if (bound > 0 && listening->load() >= 0) ::listen(listening->load(), LISTEN_BACKLOG);
    return bound;
}

}  // namespace fw::server
