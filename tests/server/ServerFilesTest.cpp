/*
 * Asks a running server for the files it hands out: the feed with its base address filled in,
 * pictures byte for byte, and a web page when a folder is given. What should come back is read
 * from the assets folder or written to a temporary one. Paths that try to climb out of a folder go
 * over a raw connection, since an HTTP client might tidy them before sending.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/AssetFolder.h"
#include "tests/server/RawHttp.h"
#include "tests/server/ServerProcess.h"

namespace fw::testing {
namespace {

namespace fs = std::filesystem;

// Read as binary, so that pictures compare byte for byte. A file that cannot be opened gives an
// empty string and no failure of its own.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ServerFiles, FeedNamesTheAddressTheClientReached) {
    ServerFixture f;
    const std::string port = std::to_string(f.server().port());
    const std::string original = fileText(findAssetsFolder() / "promo/reclm/mobilegames.xml");
    // Without the placeholder in the source, its absence from the answer would prove nothing.
    ASSERT_NE(original.find("{{BASE}}"), std::string::npos);
    auto r = f.http().Get("/reclm/mobilegames.xml");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/xml");
    EXPECT_EQ(r->body.find("{{BASE}}"), std::string::npos);
    EXPECT_NE(r->body.find("http://127.0.0.1:" + port + "/"), std::string::npos);
    // A plain Host header is the base; anything else is not trusted.
    auto named = f.http().Get("/reclm/mobilegames.xml", {{"Host", "192.168.1.20:8471"}});
    EXPECT_NE(named->body.find("http://192.168.1.20:8471/"), std::string::npos);
    // Each of these would break the address or the XML around it if it were copied. The feed must
    // hold none of them and fall back to the address and port the client connected to.
    for (const char* hostile : {"evil.example/x?", "a b", "x\"><script>", "[::1"}) {
        auto h = f.http().Get("/reclm/mobilegames.xml", {{"Host", hostile}});
        EXPECT_EQ(h->body.find(hostile), std::string::npos) << hostile;
        EXPECT_NE(h->body.find("http://127.0.0.1:" + port + "/"), std::string::npos) << hostile;
    }
}

TEST(ServerFiles, PicturesAreServedAsTheyAre) {
    ServerFixture f;
    const fs::path pictures = findAssetsFolder() / "promo/pictures";
    fs::path one;
    // The first .png in whatever order the folder lists them: the test depends on no picture's
    // name, only on there being one.
    for (const auto& e : fs::recursive_directory_iterator(pictures))
        if (e.is_regular_file() && e.path().extension() == ".png") {
            one = e.path();
            break;
        }
    // Stops here when no picture was found, as the request below would then ask for nothing in
    // particular.
    ASSERT_FALSE(one.empty());
    auto r = f.http().Get("/pictures/" + fs::relative(one, pictures).generic_string());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(r->body, fileText(one));
}

TEST(ServerFiles, NoPathLeavesItsFolder) {
    ServerFixture f;
    // Dot-dot segments plain, with the dots encoded and with the slashes encoded, a step from one
    // served folder into another, a double slash before an absolute path, a hidden name, a bare
    // folder and a file that does not exist.
    const char* paths[] = {
        "/reclm/../../catalog/screens.xml", "/reclm/%2e%2e/%2e%2e/catalog/screens.xml",
        "/pictures/../reclm/mobilegames.xml", "/reclm/..%2f..%2fcatalog/screens.xml",
        "/reclm//etc/passwd", "/reclm/.hidden", "/pictures/", "/reclm/missing.xml",
    };
    for (const char* path : paths) {
        // With `Connection: close` the server ends the connection after its answer, so rawExchange
        // returns then and does not sit out its wait.
        const RawExchange r = rawExchange(f.server().port(),
                                          std::string("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        // rfind from position 0 can match only at the very start, so this tests the prefix, the
        // status line.
        EXPECT_EQ(r.received.rfind("HTTP/1.1 404", 0), 0u) << path << ": " << r.received.substr(0, 60);
        EXPECT_EQ(r.received.find("<screens"), std::string::npos) << path;
    }
}

TEST(ServerFiles, PageIsServedAtTheRootWhenGiven) {
    // The process id keeps test programs that run at the same time out of each other's folder.
    const fs::path page = fs::temp_directory_path() / ("frostwheel-page-" + std::to_string(::getpid()));
    fs::create_directories(page / "sub");
    const std::pair<const char*, const char*> files[] = {
        {"index.html", "text/html; charset=utf-8"}, {"frostwheel.wasm", "application/wasm"},
        {"frostwheel.js", "text/javascript"}, {"frostwheel.data", "application/octet-stream"},
        {"sub/x.txt", "text/plain; charset=utf-8"}};
    // Each file is a temporary stream, closed at the end of its statement, so all are written out
    // before the server starts. The contents name the file, which shows up any mix-up.
    for (const auto& [name, type] : files) std::ofstream(page / name) << "contents of " << name;
    {
        // The inner block ends the fixture before the folder it serves from is removed.
        ServerFixture f({"--no-rate-limits", "--page", page.string()});
        // The root is index.html now; without `--page` it is a 404, as ServerHttpTest checks.
        auto root = f.http().Get("/");
        ASSERT_TRUE(root);
        EXPECT_EQ(root->status, 200);
        EXPECT_EQ(root->body, "contents of index.html");
        for (const auto& [name, type] : files) {
            auto r = f.http().Get(std::string("/") + name);
            ASSERT_TRUE(r) << name;
            EXPECT_EQ(r->status, 200) << name;
            EXPECT_EQ(r->get_header_value("Content-Type"), type) << name;
            EXPECT_EQ(r->body, std::string("contents of ") + name);
        }
        // The API and the feed are there beside it.
        EXPECT_EQ(f.getJson("/api/v1/health")["ok"], true);
        EXPECT_EQ(f.http().Get("/reclm/mobilegames.xml")->status, 200);
        // The page's folder is held to the same rule as the feed and the pictures: nothing above
        // it, and 404 for a name it lacks.
        for (const char* path : {"/../server-notes.md", "/sub/../../etc/passwd", "/missing.js"}) {
            const RawExchange r = rawExchange(f.server().port(), std::string("GET ") + path +
                                                                     " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
            EXPECT_EQ(r.received.rfind("HTTP/1.1 404", 0), 0u) << path;
        }
    }
    fs::remove_all(page);
}

}  // namespace
}  // namespace fw::testing
