#include "server/ServerOptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "server/Credentials.h"

namespace fw::server {
namespace {

TEST(ServerOptions, ReadsEveryOption) {
    const ParsedOptions p = parseServerOptions({"--listen", "0.0.0.0", "--port", "8471", "--data", "/d", "--db",
                                                "sqlite:/x.sqlite", "--assets", "/a", "--page", "/p", "--checkers",
                                                "3", "--threads", "64", "--no-rate-limits", "--quiet"});
    ASSERT_TRUE(p.options) << p.error;
    const ServerOptions& o = *p.options;
    EXPECT_EQ(o.listen, "0.0.0.0");
    EXPECT_EQ(o.port, 8471);
    EXPECT_EQ(o.dataDir, "/d");
    EXPECT_EQ(o.db, "sqlite:/x.sqlite");
    EXPECT_EQ(o.assetsDir, "/a");
    EXPECT_EQ(o.pageDir, "/p");
    EXPECT_EQ(o.checkers, 3);
    EXPECT_EQ(o.threads, 64);
    EXPECT_FALSE(o.rateLimits);
    EXPECT_TRUE(o.quiet);
}

TEST(ServerOptions, DefaultsFollowTheEnvironment) {
    setenv("XDG_DATA_HOME", "/xdg", 1);
    const ParsedOptions p = parseServerOptions({});
    ASSERT_TRUE(p.options);
    EXPECT_EQ(p.options->listen, "127.0.0.1");
    EXPECT_EQ(p.options->port, 0);
    EXPECT_EQ(p.options->dataDir, "/xdg/frostwheel-server");
    EXPECT_GE(p.options->checkers, 1);
    EXPECT_EQ(p.options->threads, 256);
    EXPECT_TRUE(p.options->rateLimits);
    EXPECT_TRUE(p.options->pageDir.empty());
    unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::string kept = home ? home : "";
    setenv("HOME", "/home/ana", 1);
    EXPECT_EQ(parseServerOptions({}).options->dataDir, "/home/ana/.local/share/frostwheel-server");
    if (home) setenv("HOME", kept.c_str(), 1);
}

TEST(ServerOptions, RefusesWhatItDoesNotKnow) {
    const std::vector<std::vector<std::string>> bad = {
        {"--port"}, {"--port", "x"}, {"--port", "70000"}, {"--port", "-1"}, {"--checkers", "0"},
        {"--threads", "12x"}, {"--db"}, {"--frobnicate"}, {"8471"},
    };
    for (const auto& args : bad) {
        const ParsedOptions p = parseServerOptions(args);
        EXPECT_FALSE(p.options) << args[0];
        EXPECT_NE(p.error.find(args[0]), std::string::npos) << p.error;
    }
}

TEST(ServerOptions, ServerSaysHowItIsUsed) {
    FILE* help = popen(FROSTWHEEL_SERVER_PATH " --help", "r");
    ASSERT_TRUE(help);
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, help)) out += buffer;
    EXPECT_EQ(pclose(help), 0);
    EXPECT_EQ(out.rfind("usage: frostwheel-server", 0), 0u);
    for (const char* option : {"--listen", "--port", "--data", "--db", "--assets", "--page", "--checkers",
                               "--threads", "--no-rate-limits", "--quiet"})
        EXPECT_NE(out.find(option), std::string::npos) << option;
    EXPECT_EQ(WEXITSTATUS(std::system(FROSTWHEEL_SERVER_PATH " --frobnicate 2> /dev/null")), 2);
}

TEST(Credentials, RandomHexOfTheRightLengths) {
    const Credentials a = makeCredentials(), b = makeCredentials();
    EXPECT_TRUE(isHex(a.id, 32));
    EXPECT_TRUE(isHex(a.secret, 64));
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a.secret, b.secret);
    EXPECT_TRUE(secretMatches(a.secret, secretHash(a.secret)));
    EXPECT_FALSE(secretMatches(b.secret, secretHash(a.secret)));
    EXPECT_FALSE(secretMatches(a.secret, ""));
    EXPECT_NE(secretHash(a.secret), a.secret);
}

TEST(Credentials, ReadsOnlyTheBearerForm) {
    const std::string id(32, 'a'), secret(64, '0');
    const auto good = parseBearer("Bearer " + id + "." + secret);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->id, id);
    EXPECT_EQ(good->secret, secret);
    for (const std::string& bad :
         {"bearer " + id + "." + secret, "Bearer " + id + secret, "Bearer " + id + "." + secret + "0",
          "Bearer " + id.substr(1) + "." + secret, "Bearer " + std::string(32, 'A') + "." + secret,
          "Bearer " + id + ".." + secret.substr(1), "Basic " + id + "." + secret, std::string("Bearer ")})
        EXPECT_FALSE(parseBearer(bad)) << bad;
}

}  // namespace
}  // namespace fw::server
