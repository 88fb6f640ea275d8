/*
 * Serves files from up to three folders over HTTP GET: a feed, pictures and an optional browser
 * page. Each route hands the rest of the request path to one shared function, which resolves it
 * inside its folder, reads the file whole and replies with a type chosen by extension. XML from
 * the feed also has its {{BASE}} marks replaced with the address the client used, once that Host
 * header has passed a strict syntax check.
 */
#include "server/StaticFiles.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "server/HttpReplies.h"

namespace fw::server {

namespace fs = std::filesystem;
using httplib::Request;
using httplib::Response;

std::optional<fs::path> fileInside(const fs::path& root, std::string_view relative) {
    // An empty root would turn the request path into one relative to the working directory.
    if (root.empty()) return std::nullopt;
    fs::path out = root;
    std::size_t start = 0;
    // The <= lets an empty last segment be seen, so "" and "a/" are refused like "a//b". For "a/b"
    // start goes 0, 2, 4 and the loop ends.
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string_view segment = relative.substr(start, end - start);
        // Refusing a leading dot covers "." and ".." as well as hidden files.
        if (segment.empty() || segment.front() == '.' || segment.find('\\') != std::string_view::npos ||
            segment.find('\0') != std::string_view::npos)
            return std::nullopt;
        out /= std::string(segment);
        start = end + 1;
    }
    // A link inside the folder may point anywhere: the file it resolves to must lie within.
    std::error_code ec;
    // canonical fails for a path that does not exist, and a folder is refused by the regular file
    // test.
    const fs::path real = fs::canonical(out, ec);
    if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
    // The root is resolved too, since a root that is itself a link would otherwise never match the
    // resolved file.
    const fs::path realRoot = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    // Compared by path component: with root /srv/page, the file /srv/page2/x gives "../page2/x"
    // and is refused, though the two share a text prefix.
    const fs::path rel = real.lexically_relative(realRoot);
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    return real;
}

// Accepts a name or bracketed address with an optional port of one to five digits. The result is
// pasted into XML, so quotes, angle brackets, slashes and spaces must not pass. In
// "localhost:8080" i stops at 9 and four digits remain.
bool plainHost(std::string_view host) {
    if (host.empty() || host.size() > 255) return false;
    std::size_t i = 0;
    if (host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        for (char c : host.substr(1, close - 1))
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
        i = close + 1;
    } else {
        while (i < host.size() && (std::isalnum(static_cast<unsigned char>(host[i])) || host[i] == '.' || host[i] == '-'))
            ++i;
        if (i == 0) return false;
    }
    if (i == host.size()) return true;
    if (host[i] != ':' || i + 1 == host.size() || host.size() - i - 1 > 5) return false;
    for (char c : host.substr(i + 1))
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The match is case-sensitive, so ".PNG" gets the general binary type at the end.
std::string contentTypeOf(const fs::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js") return "text/javascript";
    if (ext == ".wasm") return "application/wasm";
    if (ext == ".data") return "application/octet-stream";
    if (ext == ".xml") return "application/xml";
    if (ext == ".json" || ext == ".webmanifest") return "application/json";
    if (ext == ".css") return "text/css";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".gif") return "image/gif";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".ico") return "image/x-icon";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

namespace {

// An empty file gives an empty string, not nullopt, so it is still served with status 200.
std::optional<std::string> readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The search resumes behind the inserted text, so a replacement that contains the mark is not
// expanded again. from must not be empty.
void replaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

/// Serves the file `relative` names inside `root`; with `listening`, {{BASE}} in XML becomes the
/// address the client reached.
void serve(const fs::path& root, const std::string& relative, const Request& req, Response& res,
           const std::string* listening) {
    const std::optional<fs::path> file = fileInside(root, relative);
    std::optional<std::string> bytes;
    if (file) bytes = readWhole(*file);
    // A refused path, a missing file and an unreadable one all get the same 404.
    if (!bytes) {
        refuse(res, 404, "not-found", "no such file");
        return;
    }
    if (listening && file->extension() == ".xml") {
        const std::string host = req.get_header_value("Host");
        replaceAll(*bytes, "{{BASE}}", "http://" + (plainHost(host) ? host : *listening));
        // The body now depends on the Host header, so a stored copy could give one client's
        // address to another.
        res.set_header("Cache-Control", "no-store");
    }
    res.status = 200;
    res.set_content(std::move(*bytes), contentTypeOf(*file));
}

}  // namespace

void routeStaticFiles(httplib::Server& server, StaticFolders folders) {
    // The handlers run after this function has returned; their shared ownership keeps the folders,
    // and the listening text passed by pointer, alive.
    auto shared = std::make_shared<StaticFolders>(std::move(folders));
    server.Get("/reclm/(.*)", [shared](const Request& req, Response& res) {
        serve(shared->feed, req.matches[1].str(), req, res, &shared->listening);
    });
    server.Get("/pictures/(.*)", [shared](const Request& req, Response& res) {
        serve(shared->pictures, req.matches[1].str(), req, res, nullptr);
    });
    if (shared->page.empty()) return;
    server.Get("/", [shared](const Request& req, Response& res) {
        serve(shared->page, "index.html", req, res, nullptr);
    });
    // Handlers are tried in the order they were added, so this pattern must come after the two
    // folder routes or it would take their requests.
    server.Get("/(.+)", [shared](const Request& req, Response& res) {
        serve(shared->page, req.matches[1].str(), req, res, nullptr);
    });
}

}  // namespace fw::server
