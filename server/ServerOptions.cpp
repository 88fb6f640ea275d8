/*
 * Turns the command line into a ServerOptions value, or into an error text naming the option that
 * was refused. The defaults that depend on the machine are filled in first, then the arguments are
 * read left to right over them, so a repeated option keeps its last value. The first bad argument
 * ends the reading and no options are returned.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <cstdlib>
#include <thread>

#include "platform/AssetFolder.h"

namespace fw::server {

namespace {

// An empty variable counts as unset. Without a usable HOME the folder is placed under the current
// directory.
std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "frostwheel-server";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local/share/frostwheel-server";
}

// The whole text must be the number: "80x", " 80" and "" give nullopt, as does a value too large
// for int.
std::optional<int> number(const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace

// The defaults named here are written out by hand, so a change to port, threads or listen in
// ServerOptions must be repeated in this text.
std::string serverUsage() {
    return "usage: frostwheel-server [--listen ADDR] [--port N] [--data DIR] [--db SETTING] [--assets DIR]\n"
           "                         [--page DIR] [--checkers N] [--threads N] [--no-rate-limits] [--quiet]\n"
           "  --listen ADDR     the address to listen on (default 127.0.0.1)\n"
           "  --port N          the port (default 0: a free one, printed when listening)\n"
           "  --data DIR        the data folder (default $XDG_DATA_HOME/frostwheel-server)\n"
           "  --db SETTING      sqlite (default: DIR/frostwheel.sqlite), sqlite:FILE or postgresql://...\n"
           "  --assets DIR      the game's assets (the rides are ridden on their levels)\n"
           "  --page DIR        the built browser page, served at /\n"
           "  --checkers N      rides checked at once (default: cores - 1)\n"
           "  --threads N       HTTP workers (default 256)\n"
           "  --no-rate-limits  no rate limits (for a load run)\n"
           "  --quiet           log nothing but failures\n";
}

ParsedOptions parseServerOptions(const std::vector<std::string>& args) {
    ServerOptions o;
    o.dataDir = defaultDataDir();
    o.assetsDir = findAssetsFolder();
    // hardware_concurrency may return 0 when the count is unknown; the cast to int makes that -1
    // rather than a huge unsigned number, and max lifts it to 1.
    o.checkers = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value, so the loop does not read it again as an option; a still refers
        // to the option itself.
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        auto fail = [&](const std::string& why) { return ParsedOptions{std::nullopt, a + ": " + why}; };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--no-rate-limits") {
            o.rateLimits = false;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--listen" || a == "--data" || a == "--db" || a == "--assets" || a == "--page") {
            const std::string* v = value();
            if (!v) return fail("needs a value");
            if (a == "--listen") o.listen = *v;
            if (a == "--data") o.dataDir = *v;
            if (a == "--db") o.db = *v;
            if (a == "--assets") o.assetsDir = *v;
            if (a == "--page") o.pageDir = *v;
        } else if (a == "--port" || a == "--checkers" || a == "--threads") {
            const std::string* v = value();
            if (!v) return fail("needs a number");
            // Port 0 is allowed because it asks for a free port, while the two counts start at 1.
            // "--port 70000" ends as "--port: '70000' is not a number in range".
            const auto n = a == "--port" ? number(*v, 0, 65535) : number(*v, 1, 4096);
            if (!n) return fail("'" + *v + "' is not a number in range");
            (a == "--port" ? o.port : a == "--checkers" ? o.checkers : o.threads) = *n;
        } else {
            return fail("unknown option (see --help)");
        }
    }
    return {o, ""};
}

}  // namespace fw::server
