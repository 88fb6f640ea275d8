#pragma once
// The HTTP side's settings: the worker pool, timeouts that drop slow and idle clients, the body
// cap, TCP_NODELAY, a deep listen backlog, and JSON refusals for what the library answers itself.

#include <httplib.h>

#include <string>

namespace fw::server {

/// Sets the pool of `threads` workers, the timeouts, caps and the JSON error and exception
/// handlers on `server`.
void configureHttp(httplib::Server& server, int threads);

/// Binds `host`:`port` (0: a free port) with SO_REUSEADDR and a listen backlog of 4096; the port
/// bound, or -1.
int bindWithBacklog(httplib::Server& server, const std::string& host, int port);

}  // namespace fw::server
