/*
 * Tests how the server behaves as an HTTP service apart from its boards: health, errors in JSON,
 * requests cut short, bodies it refuses, lost checkers and rate limits. Most tests go through the
 * fixture's client; requests that a client would not send as they are go through rawExchange.
 * Tests that count requests start the server with an empty argument list, so that the limits are
 * on.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "tests/server/RawHttp.h"
#include "tests/server/RideFiles.h"
#include "tests/server/ServerProcess.h"

namespace fw::testing {
namespace {

using nlohmann::json;

TEST(ServerHttp, HealthAnswersWhileTheDatabaseDoes) {
    ServerFixture f;
    EXPECT_EQ(f.getJson("/api/v1/health"), (json{{"ok", true}}));
    // SIGTERM stops it cleanly.
    EXPECT_EQ(f.server().stop(), 0);
}

TEST(ServerHttp, RefusalsTheLibraryMakesAreJson) {
    ServerFixture f;
    const std::pair<const char*, int> cases[] = {{"/api/v1/nothing", 404}, {"/nothing", 404}, {"/", 404}};
    for (const auto& [path, status] : cases) {
        auto r = f.http().Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, status) << path;
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json") << path;
        EXPECT_EQ(bodyOf(r)["error"], "not-found") << path;
    }
    // A mebibyte of spaces is no valid player either; 413 shows that it is turned away for its
    // size.
    auto big = f.http().Post("/api/v1/players", std::string(1 << 20, ' '), "application/json");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    EXPECT_EQ(bodyOf(big)["error"], "too-large");
}

TEST(ServerHttp, HalfARequestIsTimedOut) {
    ServerFixture f;
    // The headers promise a body that never comes: the server drops the connection, so a slow
    // client cannot hold a worker.
    const int port = f.server().port();
    // Run beside the request below, so that the two waits for the server's timeout overlap and do
    // not add up.
    auto half = std::async(std::launch::async, [port] {
        return rawExchange(port, "POST /api/v1/players HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                 "Content-Length: 100\r\n\r\n{\"na");
    });
    // This one stops inside a header line, the other inside its body: the server has to time out
    // in both places.
    const RawExchange headersOnly = rawExchange(port, "GET /api/v1/health HTTP/1.1\r\nHost: 127.0");
    // True only if the server hung up before rawExchange's own 30 s without a byte had passed.
    EXPECT_TRUE(half.get().closed);
    EXPECT_TRUE(headersOnly.closed);
    // Headers that were never finished must not be answered as if the request were whole.
    EXPECT_EQ(headersOnly.received.find("\"ok\""), std::string::npos);
    // And it still serves the next.
    EXPECT_EQ(f.getJson("/api/v1/health")["ok"], true);
}

TEST(ServerHttp, BodiesInChunksOrCompressedAreRefusedUnread) {
    ServerFixture f;
    // Neither would be held to the body caps while it is read: each is refused on its headers.
    const std::pair<std::string, std::string> cases[] = {
        {"Transfer-Encoding: chunked\r\n", "HTTP/1.1 411"},
        {"Content-Encoding: gzip\r\nContent-Length: 4\r\n", "HTTP/1.1 415"},
    };
    for (const auto& [headers, status] : cases) {
        // After the headers comes just "1000" and a line end. As a chunk size, in hex, it promises
        // 4096 bytes that are not sent; in the gzip case it fills the four bytes of
        // Content-Length. The answer therefore cannot depend on a full chunk arriving.
        const RawExchange r = rawExchange(f.server().port(), "POST /api/v1/rides HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                             "Connection: close\r\nContent-Type: application/octet-stream\r\n" +
                                                                 headers + "\r\n1000\r\n");
        EXPECT_EQ(r.received.rfind(status, 0), 0u) << headers << r.received.substr(0, 80);
    }
    EXPECT_EQ(f.getJson("/api/v1/health")["ok"], true);
}

/// The processes whose parent is `parent`.
std::vector<int> childrenOf(int parent) {
    std::vector<int> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // /proc holds other entries too; the processes are those named by digits alone.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The line reads like `12 (name) S 7 ...`, and the name may itself hold spaces and
        // brackets, so the fields are counted from the last bracket. A process that ended since
        // the listing gives an empty line and is skipped.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        // Two past the bracket skips the space as well: from `12 (name) S 7` this leaves `S 7`,
        // the state and then the parent.
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent) children.push_back(std::stoi(name));
    }
    return children;
}

TEST(ServerHttp, WithEveryCheckerGoneRidesAndHealthSay503) {
    ServerFixture f;
    const TestPlayer ana = f.makePlayer("Ana");
    // Shows that the checkers work before they are killed, and puts the one rider on level 1 that
    // the board must still show at the end.
    ASSERT_EQ(f.submit(ana, recordedRide(1))->status, 201);
    const std::vector<int> checkers = childrenOf(f.server().pid());
    ASSERT_FALSE(checkers.empty());
    for (int pid : checkers) ::kill(pid, SIGKILL);
    // The first rides find the checkers gone; then none is left to wait for.
    for (int i = 0; i < static_cast<int>(checkers.size()) + 1; ++i) {
        // One ride more than there were checkers: even if each ride uncovers only one dead
        // checker, the last finds the pool empty. It must be refused too, not left waiting.
        auto r = f.submit(ana, recordedRide(2));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 503);
    }
    auto health = f.http().Get("/api/v1/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    // Boards are read all the same.
    EXPECT_EQ(f.getJson("/api/v1/levels/1/board")["riders"], 1);
}

/// The address's request count within one minute goes past its limit.
int floodUntilRefused(ServerFixture& f, int requests, std::string* retryAfter) {
    for (int i = 0; i < requests; ++i) {
        auto r = f.http().Get("/api/v1/levels/1/board");
        // -1 stands for no answer at all, which fails the callers' checks as a refusal at the
        // wrong count would.
        if (!r) return -1;
        if (r->status == 429) {
            EXPECT_EQ(bodyOf(r)["error"], "too-many-requests");
            *retryAfter = r->get_header_value("Retry-After");
            // The index of the refused request is also the number served before it; when none is
            // refused, `requests` is returned.
            return i;
        }
    }
    return requests;
}

TEST(ServerHttp, FloodFromOneAddressIsAnswered429) {
    // No arguments, so no `--no-rate-limits`: the limits apply.
    ServerFixture f(std::vector<std::string>{});
    std::string retryAfter;
    const int served = floodUntilRefused(f, 700, &retryAfter);
    // A minute's window may turn over in the middle, so up to twice the limit may pass.
    EXPECT_GE(served, 600);
    EXPECT_LT(served, 700);
    ASSERT_FALSE(retryAfter.empty());
    // In seconds, and within the minute that the limit is counted over.
    EXPECT_GE(std::stoi(retryAfter), 1);
    EXPECT_LE(std::stoi(retryAfter), 60);
}

TEST(ServerHttp, NoRateLimitsLetsAFloodThrough) {
    ServerFixture f({"--no-rate-limits"});
    std::string retryAfter;
    EXPECT_EQ(floodUntilRefused(f, 700, &retryAfter), 700);
}

TEST(ServerHttp, NewPlayersAndRidesAreLimited) {
    ServerFixture f(std::vector<std::string>{});
    for (int i = 0; i < 20; ++i) f.makePlayer("P" + std::to_string(i));
    // The twenty-first player is posted by hand and not with makePlayer, so that the refusal's
    // status and header can be read.
    auto r = f.http().Post("/api/v1/players", json{{"name", "P20"}}.dump(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 429);
    EXPECT_FALSE(r->get_header_value("Retry-After").empty());
}

TEST(ServerHttp, RideSubmissionsAreLimitedByPlayer) {
    ServerFixture f(std::vector<std::string>{});
    const TestPlayer ana = f.makePlayer("Ana");
    int refusedAt = -1;
    // At least 30 must pass. If the count starts anew midway, 30 and 30 may pass, and the 61st try
    // is then the one refused.
    for (int i = 0; i < 61 && refusedAt < 0; ++i) {
        auto r = f.submit(ana, recordedRide(1));
        ASSERT_TRUE(r);
        if (r->status == 429) refusedAt = i;
    }
    EXPECT_GE(refusedAt, 30);
    // Another player is counted apart.
    const TestPlayer bo = f.makePlayer("Bo");
    // Bo comes from the same address as Ana, so this 201 shows that her refusal was not for the
    // address.
    EXPECT_EQ(f.submit(bo, recordedRide(1))->status, 201);
}

}  // namespace
}  // namespace fw::testing
