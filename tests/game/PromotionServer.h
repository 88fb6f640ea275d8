#pragma once
// One local feed server for the whole game test program (tests/support/feed_server.py on a free
// port of 127.0.0.1), over a temporary folder where each test writes the feed of its own case,
// and a game wired to it with the real HTTP client.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/net/curl/CurlHttpClient.h"
#include "tests/game/SimFixture.h"
#include "tests/support/LocalServer.h"

namespace fw::testing {

struct PromotionServer {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("fw-promo-" + std::to_string(::getpid()));
    std::unique_ptr<LocalServer> server;

    PromotionServer() {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        // The game's own house feed, as the play script serves it.
        std::filesystem::copy(std::filesystem::path(FROSTWHEEL_SOURCE_DIR) / "assets/promo", root / "house",
                              std::filesystem::copy_options::recursive);
        server = std::make_unique<LocalServer>(root);
    }
    ~PromotionServer() {
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    /// Serves `document` as the feed of the server `base()/name` (where `{{BASE}}` stands for
    /// the server's own address) and returns that server's address.
    std::string feed(const std::string& name, const std::string& document) {
        std::filesystem::path dir = root / name / "reclm";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "mobilegames.xml", std::ios::trunc) << document;
        return server->base() + "/" + name;
    }
    /// The same, answered only after a while: a game made with it reaches its title before the
    /// first answer, however busy the machine.
    std::string lateFeed(const std::string& name, const std::string& document) {
        feed(name, document);
        return server->base() + "/slow/400/" + name;
    }
    /// Takes the feed of `name` away: its fetches now fail with a 404.
    void remove(const std::string& name) { std::filesystem::remove_all(root / name); }
    std::string house() const { return server->base() + "/house"; }
};

inline PromotionServer& promotionServer() {
    static PromotionServer held;
    return held;
}

/// Runner options for a game that fetches its feed from `feedServer` with the real client.
inline void useFeed(SimOptions& o, const std::string& feedServer) {
    o.feedServer = feedServer;
    o.makeHttp = [](const NetSettings& net) { return std::make_unique<CurlHttpClient>(net); };
}

}  // namespace fw::testing
