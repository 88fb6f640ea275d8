/*
 * Writes time-stamped lines to standard error. logInfo and logFailure share one writer, but only
 * logInfo heeds the quiet flag, which is atomic so that one thread may set it while others log.
 */
#include "server/Log.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>

namespace fw::server {

namespace {

std::atomic<bool> g_quiet{false};

void write(std::string_view kind, std::string_view line) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // The _r form fills a local struct, where gmtime would share a static one between threads.
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    // One write per line, so lines of several threads do not mix.
    const std::string text = std::string(stamp) + " frostwheel-server: " + std::string(kind) + std::string(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

void setLogQuiet(bool quiet) { g_quiet = quiet; }

void logInfo(std::string_view line) {
    if (!g_quiet) write("", line);
}

void logFailure(std::string_view line) { write("failure: ", line); }

}  // namespace fw::server
