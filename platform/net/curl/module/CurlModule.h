#pragma once
// The curl client as a module of its own (frostwheel-curl.so), for the runner: most runs never
// touch the network, and libcurl with the TLS, Kerberos and LDAP libraries behind it costs a few
// megabytes the moment it is mapped. The runner loads the module only for a feed; the window game
// links the client directly.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Http.h"

/// The module's one entry point: a new client with `settings`, the caller's to delete. What the
/// client's construction throws passes through.
extern "C" __attribute__((visibility("default"))) fw::HttpClient* frostwheel_curl_client(const fw::NetSettings& settings);

namespace fw {

inline constexpr const char* CURL_MODULE_FILE = "frostwheel-curl.so";
inline constexpr const char* CURL_MODULE_ENTRY = "frostwheel_curl_client";

using HttpClientMaker = std::function<std::unique_ptr<HttpClient>(const NetSettings&)>;

/// Where the module is looked for, in this order, for the binary at `binary`: beside it (the build
/// tree), then, for a binary in `<prefix>/bin`, in `<prefix>/libexec/frostwheel` (the installed
/// layout).
std::vector<std::filesystem::path> curlModuleFiles(const std::filesystem::path& binary);

/// Loads the module from the first of `curlModuleFiles` of the running binary that loads, and
/// returns what makes its clients. The module stays loaded till the process ends (its clients
/// run its code). When none loads: an empty maker, and `error` says which files were tried and
/// what the system said of each.
HttpClientMaker loadCurlModule(std::string& error);

}  // namespace fw
