#include <gtest/gtest.h>

#include "tests/server/RideFiles.h"
#include "tests/server/ServerProcess.h"

namespace fw::testing {
namespace {

using nlohmann::json;

TEST(ServerRides, KeepsAWinWithTheTicksItRode) {
    ServerFixture f;
    const TestPlayer ana = f.makePlayer("Ana");
    const Ride recorded = recordedRideRead(3);
    auto r = f.submit(ana, recordedRide(3));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 201) << r->body;
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
    const json answer = bodyOf(r);
    EXPECT_EQ(answer["level"], 3);
    EXPECT_EQ(answer["physics"], PHYSICS_VERSION);
    EXPECT_EQ(answer["ticks"], recorded.ticks);
    EXPECT_EQ(answer["timeMs"], recorded.timeMs());
    EXPECT_EQ(answer["best"], true);
    EXPECT_EQ(answer["rank"], 1);
    EXPECT_EQ(answer["riders"], 1);
    EXPECT_EQ(answer["record"], (json{{"name", "Ana"}, {"timeMs", recorded.timeMs()}, {"ride", answer["ride"]}}));
}

TEST(ServerRides, RideFileIsTheBytesSent) {
    ServerFixture f;
    const TestPlayer ana = f.makePlayer("Ana");
    const std::string file = recordedRide(5);
    const json answer = bodyOf(f.submit(ana, file));
    auto r = f.http().Get("/api/v1/rides/" + std::to_string(answer["ride"].get<std::int64_t>()));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/octet-stream");
    EXPECT_EQ(r->body, file);
    for (const char* missing : {"/api/v1/rides/999999", "/api/v1/rides/0", "/api/v1/rides/x1",
                                "/api/v1/rides/99999999999999999999999"}) {
        auto m = f.http().Get(missing);
        EXPECT_EQ(m->status, 404) << missing;
        EXPECT_EQ(bodyOf(m)["error"], "not-found") << missing;
    }
}

TEST(ServerRides, SameRideTwiceGivesTheSameAnswerAndKeepsItOnce) {
    ServerFixture f;
    const TestPlayer ana = f.makePlayer("Ana");
    auto first = f.submit(ana, recordedRide(2));
    auto again = f.submit(ana, recordedRide(2));
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->status, 201);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(bodyOf(again), bodyOf(first));
    const json board = f.getJson("/api/v1/levels/2/board");
    EXPECT_EQ(board["riders"], 1);
    EXPECT_EQ(board["top"].size(), 1u);
    // Another player's same file is that player's own ride.
    const TestPlayer bo = f.makePlayer("Bo");
    auto bos = f.submit(bo, recordedRide(2));
    EXPECT_EQ(bos->status, 201);
    EXPECT_NE(bodyOf(bos)["ride"], bodyOf(first)["ride"]);
    EXPECT_EQ(f.getJson("/api/v1/levels/2/board")["riders"], 2);
}

TEST(ServerRides, SubmittingNeedsThePlayersOwnSecret) {
    ServerFixture f;
    const TestPlayer ana = f.makePlayer("Ana");
    const TestPlayer bo = f.makePlayer("Bo");
    std::string wrong = ana.secret;
    wrong.back() = wrong.back() == 'a' ? 'b' : 'a';
    const TestPlayer impostors[] = {{ana.id, bo.secret, ""}, {ana.id, wrong, ""}, {bo.id, ana.secret, ""}};
    for (const TestPlayer& p : impostors) {
        auto r = f.submit(p, recordedRide(1));
        EXPECT_EQ(r->status, 401);
        EXPECT_EQ(bodyOf(r)["error"], "unauthorised");
    }
    auto none = f.http().Post("/api/v1/rides", recordedRide(1), "application/octet-stream");
    EXPECT_EQ(none->status, 401);
    EXPECT_EQ(f.getJson("/api/v1/levels/1/board")["riders"], 0);
}

/// A recorded ride with its claims changed.
struct HostileRide {
    const char* what;
    std::string file;
    int status;
    const char* error;
};

std::vector<HostileRide> hostileRides() {
    const std::string level3 = recordedRide(3);
    std::string padded = level3 + std::string(1, '\0');
    std::string garbage(200, 'x');
    return {
        {"ticks edited down", editedRide(3, [](Ride& r) { r.ticks -= 30; }), 422, "ride-invalid"},
        {"ticks edited up", editedRide(3, [](Ride& r) { r.ticks += 30; }), 422, "ride-invalid"},
        {"the last second cut off and the win kept", editedRide(3,
            [](Ride& r) {
                Ride cut;
                cut.physicsVersion = r.physicsVersion;
                cut.level = r.level;
                cut.levelHash = r.levelHash;
                cut.result = RideResult::Win;
                for (std::uint32_t i = 0; i + 30 < r.ticks; ++i) cut.addTick(r.flagsAt(i));
                r = cut;
            }), 422, "ride-lost"},
        {"a lost ride claimed as a win", editedRide(3, [](Ride& r) {
             Ride idle = r;
             idle.runs = {{0, 300}};
             idle.ticks = 300;
             r = idle;
         }), 422, "ride-lost"},
        {"ten minutes of nothing", editedRide(3, [](Ride& r) {
             r.runs = {{0, Ride::MAX_TICKS}};
             r.ticks = Ride::MAX_TICKS;
         }), 422, "ride-lost"},
        {"over ten minutes", editedRide(3, [](Ride& r) {
             r.runs = {{0, Ride::MAX_TICKS + 1}};
             r.ticks = Ride::MAX_TICKS + 1;
         }), 422, "ride-invalid"},
        {"another level's number", editedRide(3, [](Ride& r) { r.level = 4; }), 422, "level-unknown"},
        {"a level the game lacks", editedRide(3, [](Ride& r) { r.level = 99; }), 422, "level-unknown"},
        {"another level hash", editedRide(3, [](Ride& r) { r.levelHash[5] ^= 1; }), 422, "level-unknown"},
        {"another physics version", editedRide(3, [](Ride& r) { r.physicsVersion = PHYSICS_VERSION + 1; }), 409,
         "physics-version"},
        {"truncated", level3.substr(0, level3.size() - 3), 422, "ride-invalid"},
        {"only its header's start", level3.substr(0, 6), 422, "ride-invalid"},
        {"padded", padded, 422, "ride-invalid"},
        {"not a ride", garbage, 422, "ride-invalid"},
        {"empty", "", 422, "ride-invalid"},
    };
}

TEST(ServerRides, HostileRidesAreRefusedAndKeepNothing) {
    ServerFixture f;
    const TestPlayer ana = f.makePlayer("Ana");
    for (const HostileRide& h : hostileRides()) {
        auto r = f.submit(ana, h.file);
        ASSERT_TRUE(r) << h.what;
        EXPECT_EQ(r->status, h.status) << h.what << ": " << r->body;
        const json answer = bodyOf(r);
        EXPECT_EQ(answer["error"], h.error) << h.what;
        EXPECT_TRUE(answer["reason"].is_string() && !answer["reason"].get<std::string>().empty()) << h.what;
        if (h.status == 409) {
            EXPECT_EQ(answer["physics"], PHYSICS_VERSION);
        }
    }
    for (int level : {3, 4}) EXPECT_EQ(f.getJson("/api/v1/levels/" + std::to_string(level) + "/board")["riders"], 0);
    EXPECT_EQ(f.getJson("/api/v1/players/" + ana.id + "/bests")["bests"], json::array());
}

TEST(ServerRides, OnlyTheInputsOfAFileAreBelieved) {
    ServerFixture f;
    const TestPlayer ana = f.makePlayer("Ana");
    // A file that calls its win a loss is still the win its inputs ride to.
    auto r = f.submit(ana, editedRide(3, [](Ride& ride) { ride.result = RideResult::Lost; }));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201) << r->body;
    EXPECT_EQ(bodyOf(r)["ticks"], recordedRideRead(3).ticks);
}

TEST(ServerRides, OversizedOrMistypedBodiesAreRefused) {
    ServerFixture f;
    const TestPlayer ana = f.makePlayer("Ana");
    auto big = f.http().Post("/api/v1/rides", ana.auth(), std::string(1 << 20, 'x'), "application/octet-stream");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    EXPECT_EQ(bodyOf(big)["error"], "too-large");
    auto over = f.submit(ana, std::string(64 * 1024 + 1, 'x'));
    EXPECT_EQ(over->status, 413);
    auto typed = f.http().Post("/api/v1/rides", ana.auth(), recordedRide(1), "application/json");
    EXPECT_EQ(typed->status, 415);
    EXPECT_EQ(bodyOf(typed)["error"], "bad-type");
    EXPECT_EQ(f.getJson("/api/v1/levels/1/board")["riders"], 0);
    // The server goes on answering.
    EXPECT_EQ(f.submit(ana, recordedRide(1))->status, 201);
}

}  // namespace
}  // namespace fw::testing
