#pragma once
// The server's command line.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fw::server {

struct ServerOptions {
    std::string listen = "127.0.0.1";
    int port = 0;  ///< 0: a free port
    std::filesystem::path dataDir;
    std::string db;  ///< as openStore reads it
    std::filesystem::path assetsDir;
    std::filesystem::path pageDir;  ///< empty: no page at /
    int checkers = 1;
    int threads = 256;
    bool rateLimits = true;
    bool quiet = false;
    bool help = false;
};

struct ParsedOptions {
    std::optional<ServerOptions> options;
    std::string error;  ///< what was wrong with the command line
};

/// Reads the arguments (without the program's name) over the defaults: the data folder from
/// $XDG_DATA_HOME or ~/.local/share, the assets the game finds, cores - 1 checkers.
ParsedOptions parseServerOptions(const std::vector<std::string>& args);

/// The --help text.
std::string serverUsage();

}  // namespace fw::server
