#pragma once
// The files the server hands out beside the API: the house promotion feed (/reclm/, with
// {{BASE}} in its XML made the address the client reached), its pictures (/pictures/) and,
// when given, the browser page (/). No path leads out of those folders.

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fw::server {

struct StaticFolders {
    std::filesystem::path feed;      ///< <assets>/promo/reclm
    std::filesystem::path pictures;  ///< <assets>/promo/pictures
    std::filesystem::path page;      ///< empty: no page
    /// The address the server listens on, "127.0.0.1:8471": the feed's base when the Host header
    /// is not a plain host[:port].
    std::string listening;
};

/// The file `relative` names inside `root`, or nullopt when it names none there (a segment
/// "..", ".", empty or hidden, or a link leading out).
std::optional<std::filesystem::path> fileInside(const std::filesystem::path& root, std::string_view relative);

/// True for a Host header of the plain form host[:port] (a name, an IPv4 address or [IPv6]).
bool plainHost(std::string_view host);

/// The content type served for a file's name.
std::string contentTypeOf(const std::filesystem::path& file);

/// Adds the feed's, the pictures' and the page's routes (the page's last: it takes the rest).
void routeStaticFiles(httplib::Server& server, StaticFolders folders);

}  // namespace fw::server
