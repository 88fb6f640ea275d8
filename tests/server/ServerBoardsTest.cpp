/*
 * Fills one level's board through the server's HTTP interface and compares every answer with ranks
 * worked out here from the ticks alone. SetUp makes the players and submits their rides in order;
 * `players`, `ticks` and `answers` share the index p, which is also the order of riding and so
 * settles ties. The tests then read the board whole, around one player and after further rides.
 * The records test at the end starts from a server of its own, with two players over all twenty
 * levels.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/server/RideFiles.h"
#include "tests/server/ServerProcess.h"

namespace fw::testing {
namespace {

using nlohmann::json;

/// 28 players on level 3, two by two on 14 rides of their own times: every time is shared.
class ServerBoards : public ::testing::Test {
protected:
    // Must stay even, as each ride goes to a pair of players, and above 20, so that the top list
    // has players to leave out. The places tried in OwnPlaceWithFiveAround also rest on it.
    static constexpr int PLAYERS = 28;
    static constexpr int LEVEL = 3;
    const std::string boardPath = "/api/v1/levels/3/board";

    void SetUp() override {
        const std::vector<WinningRide> rides = winningRides(LEVEL, PLAYERS / 2);
        ASSERT_EQ(static_cast<int>(rides.size()), PLAYERS / 2);
        for (int p = 0; p < PLAYERS; ++p) {
            // Players 0 and 1 get rides[0], players 26 and 27 get rides[13].
            const WinningRide& ride = rides[p / 2];
            players.push_back(f.makePlayer("Rider " + std::to_string(p)));
            ticks.push_back(ride.ticks);
            // One after the other on purpose: ties go to whoever rode first, and each answer tells
            // the state of the board at that moment.
            auto r = f.submit(players.back(), ride.file);
            ASSERT_TRUE(r && r->status == 201) << (r ? r->body : "no answer");
            answers.push_back(bodyOf(r));
        }
    }

    /// 1 + the players with fewer ticks (of the first `among`, or all).
    int rankOf(int p, int among = PLAYERS) const {
        // Counting only strictly smaller ticks gives ties one rank and leaves a gap after them:
        // 100, 100, 120 rank 1, 1, 3.
        return 1 + static_cast<int>(
                       std::count_if(ticks.begin(), ticks.begin() + among, [&](auto t) { return t < ticks[p]; }));
    }

    /// The players in the board's order: by ticks, then by who rode first.
    std::vector<int> boardOrder() const {
        std::vector<int> order(PLAYERS);
        for (int p = 0; p < PLAYERS; ++p) order[p] = p;
        // The sort has to be stable: players with equal ticks keep their index order, which is the
        // order they rode in.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ticks[a] < ticks[b]; });
        return order;
    }

    void expectEntry(const json& entry, int p) const {
        EXPECT_EQ(entry["name"], players[p].name);
        EXPECT_EQ(entry["rank"], rankOf(p)) << players[p].name;
        EXPECT_EQ(entry["ticks"], ticks[p]);
        EXPECT_EQ(entry["timeMs"], static_cast<std::int64_t>(ticks[p]) * 1000 / 30);
        // The ride's id from the submit answer ties the entry to this very ride; the ticks alone
        // would also fit the other player of the pair.
        EXPECT_EQ(entry["ride"], answers[p]["ride"]);
    }

    ServerFixture f;
    std::vector<TestPlayer> players;
    std::vector<std::uint32_t> ticks;
    std::vector<json> answers;
};

TEST_F(ServerBoards, TopTwentyRankedWithTies) {
    const json board = f.getJson(boardPath);
    EXPECT_EQ(board["level"], LEVEL);
    EXPECT_EQ(board["physics"], PHYSICS_VERSION);
    EXPECT_EQ(board["riders"], PLAYERS);
    ASSERT_EQ(board["top"].size(), 20u);
    const std::vector<int> order = boardOrder();
    for (int i = 0; i < 20; ++i) expectEntry(board["top"][i], order[i]);
    // Two share each time: 1, 1, 3, 3, ...
    for (int i = 0; i < 20; ++i) EXPECT_EQ(board["top"][i]["rank"], i / 2 * 2 + 1) << i;
    // Without a player in the query there is no own place: null, and an empty list around it.
    EXPECT_EQ(board["you"], nullptr);
    EXPECT_EQ(board["around"], json::array());
}

TEST_F(ServerBoards, OwnPlaceWithFiveAround) {
    const std::vector<int> order = boardOrder();
    // Both ends, places near them where the window is cut, one in the middle with all its
    // neighbours, and two past the top twenty.
    for (int at : {0, 1, 4, 14, 24, PLAYERS - 1}) {
        const int p = order[at];
        const json board = f.getJson(boardPath + "?player=" + players[p].id);
        expectEntry(board["you"], p);
        // Place 0 shows 0 to 5, six entries; place 14 shows 9 to 19, eleven; place 24 shows 19 to
        // 27, nine, cut by the last player.
        const int first = std::max(0, at - 5), last = std::min(PLAYERS - 1, at + 5);
        ASSERT_EQ(board["around"].size(), static_cast<std::size_t>(last - first + 1)) << "place " << at;
        for (int i = first; i <= last; ++i) expectEntry(board["around"][i - first], order[i]);
    }
}

TEST_F(ServerBoards, SubmitAnswersRankRidersAndRecord) {
    for (int p = 0; p < PLAYERS; ++p) {
        // When player p was answered only players 0 to p had ridden, so faster rides submitted
        // later must not count.
        EXPECT_EQ(answers[p]["rank"], rankOf(p, p + 1)) << p;
        EXPECT_EQ(answers[p]["riders"], p + 1) << p;
        EXPECT_EQ(answers[p]["best"], true);
        // The record is the first of the fastest so far.
        int record = 0;
        // Strictly less, so an equal time does not take the record: after player 1 rides the same
        // file as player 0, it is still player 0's.
        for (int q = 1; q <= p; ++q)
            if (ticks[q] < ticks[record]) record = q;
        EXPECT_EQ(answers[p]["record"]["name"], players[record].name);
        EXPECT_EQ(answers[p]["record"]["ride"], answers[record]["ride"]);
    }
}

TEST_F(ServerBoards, BetterRideReplacesTheBestAndWorseDoesNot) {
    // The same rides that SetUp submitted: winningRides keeps what it made and returns the front
    // of that list again.
    const std::vector<WinningRide> rides = winningRides(LEVEL, PLAYERS / 2);
    const auto fastest = std::min_element(rides.begin(), rides.end(), [](auto& a, auto& b) { return a.ticks < b.ticks; });
    const auto slowest = std::max_element(rides.begin(), rides.end(), [](auto& a, auto& b) { return a.ticks < b.ticks; });
    const int last = PLAYERS - 1;
    // If the last pair already had the fastest ride, submitting it again would improve nothing and
    // the checks below would mean little.
    ASSERT_NE(ticks[last], fastest->ticks);
    const json better = bodyOf(f.submit(players[last], fastest->file));
    EXPECT_EQ(better["best"], true);
    EXPECT_EQ(better["rank"], 1);
    EXPECT_EQ(better["ticks"], fastest->ticks);
    const json worse = bodyOf(f.submit(players[last], slowest->file));
    EXPECT_EQ(worse["best"], false);
    // The rank in the answer is that of the player's best, not of the slow ride just sent.
    EXPECT_EQ(worse["rank"], 1);
    const json board = f.getJson(boardPath + "?player=" + players[last].id);
    // Riders are counted, not rides: 30 submissions by now, still 28 players.
    EXPECT_EQ(board["riders"], PLAYERS);
    EXPECT_EQ(board["you"]["ride"], better["ride"]);
    EXPECT_EQ(board["you"]["ticks"], fastest->ticks);
    // Of the three on the fastest time it rode it last.
    EXPECT_EQ(board["top"][2]["name"], players[last].name);
    EXPECT_EQ(board["top"][2]["rank"], 1);
    // Three share rank 1, so the next rank is 1 + 3 = 4.
    EXPECT_EQ(board["top"][3]["rank"], 4);
}

TEST_F(ServerBoards, BadBoardQueriesAreRefused) {
    // A level that does not exist is a missing page, 404; a query value that cannot be used is a
    // bad request, 400.
    const std::pair<const char*, int> cases[] = {
        {"/api/v1/levels/0/board", 404},          {"/api/v1/levels/21/board", 404},
        {"/api/v1/levels/abc/board", 404},        {"/api/v1/levels/1/board?player=xyz", 400},
        {"/api/v1/levels/1/board?physics=x", 400}, {"/api/v1/levels/1/board?physics=0", 400},
    };
    for (const auto& [path, status] : cases) {
        auto r = f.http().Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, status) << path;
        EXPECT_EQ(bodyOf(r)["error"], status == 404 ? "not-found" : "bad-request") << path;
    }
    // Another physics version's board is kept apart: nobody rode it here.
    EXPECT_EQ(f.getJson("/api/v1/levels/1/board?physics=7")["riders"], 0);
    // A player without a best has no place.
    const TestPlayer fresh = f.makePlayer("Fresh");
    EXPECT_EQ(f.getJson(boardPath + "?player=" + fresh.id)["you"], nullptr);
}

// Ana rides all twenty levels and Bo only level 7, with the same file and after her. That one
// level therefore has two riders on equal ticks, which shows both sides of a tie: the record stays
// with the first, yet the second is ranked 1 as well.
TEST(ServerRecords, EveryLevelsRecordAndAPlayersBests) {
    ServerFixture f;
    const TestPlayer ana = f.makePlayer("Ana");
    const TestPlayer bo = f.makePlayer("Bo");
    json rides = json::object();
    for (int level = 1; level <= 20; ++level) {
        auto r = f.submit(ana, recordedRide(level));
        ASSERT_TRUE(r && r->status == 201) << "level " << level << ": " << (r ? r->body : "no answer");
        // Kept under the level's number, to check below that each record names the ride that was
        // answered for that level.
        rides[std::to_string(level)] = bodyOf(r)["ride"];
    }
    ASSERT_EQ(f.submit(bo, recordedRide(7))->status, 201);
    const json records = f.getJson("/api/v1/records");
    EXPECT_EQ(records["physics"], PHYSICS_VERSION);
    ASSERT_EQ(records["levels"].size(), 20u);
    for (int level = 1; level <= 20; ++level) {
        const json& entry = records["levels"][level - 1];
        EXPECT_EQ(entry["level"], level);
        EXPECT_EQ(entry["riders"], level == 7 ? 2 : 1);
        EXPECT_EQ(entry["record"]["name"], "Ana");
        EXPECT_EQ(entry["record"]["ride"], rides[std::to_string(level)]);
        EXPECT_EQ(entry["record"]["ticks"], recordedRideRead(level).ticks);
    }
    const json bests = f.getJson("/api/v1/players/" + bo.id + "/bests");
    EXPECT_EQ(bests["id"], bo.id);
    EXPECT_EQ(bests["name"], "Bo");
    ASSERT_EQ(bests["bests"].size(), 1u);
    EXPECT_EQ(bests["bests"][0]["level"], 7);
    EXPECT_EQ(bests["bests"][0]["rank"], 1);
    EXPECT_EQ(bests["bests"][0]["riders"], 2);
    EXPECT_EQ(bests["bests"][0]["ticks"], recordedRideRead(7).ticks);
    const json anas = f.getJson("/api/v1/players/" + ana.id + "/bests");
    ASSERT_EQ(anas["bests"].size(), 20u);
    for (int level = 1; level <= 20; ++level) EXPECT_EQ(anas["bests"][level - 1]["level"], level);
    // An unknown player is 404 here, and so is a malformed id, which the board's `player` query
    // answers with 400.
    EXPECT_EQ(f.http().Get("/api/v1/players/00000000000000000000000000000000/bests")->status, 404);
    EXPECT_EQ(f.http().Get("/api/v1/players/nobody/bests")->status, 404);
    // With a physics version nobody rode, the levels are still listed, each entry checked here
    // having a null record.
    const json empty = f.getJson("/api/v1/records?physics=9");
    EXPECT_EQ(empty["levels"][0]["record"], nullptr);
}

}  // namespace
}  // namespace fw::testing
