// The game's side of the records server over the canned client: what each answer does to the
// queue of rides, the player's identity and the lines the screens show. Every record lives in a
// real folder, so a second OnlineRecords over it is the game started again.

#include "code/OnlineRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/headless/CannedHttpClient.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

const std::string API = "http://records.test/api/v1";
const std::string ID = "0123456789abcdef0123456789abcdef";
const std::string SECRET = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";
// Serves in two places: as the identity file on disk and as the server's answer to making a
// player.
const std::string MADE = "{\"id\": \"" + ID + "\", \"secret\": \"" + SECRET + "\", \"name\": \"Ana\"}";
// Level 1 has a record and level 2 has none, which covers both forms the lines and the record
// fetch must handle. The 9876 ms show on screen as 00:09.87, with the last digit cut off and not
// rounded.
const std::string RECORDS =
    "{\"physics\": 1, \"levels\": [{\"level\": 1, \"riders\": 112, \"record\": {\"name\": \"Bo\", \"timeMs\": 9876, "
    "\"ticks\": 296, \"ride\": 77}}, {\"level\": 2, \"riders\": 0, \"record\": null}]}";
const std::string BOARD_7TH = "{\"level\": 1, \"physics\": 1, \"riders\": 112, \"top\": [], \"around\": [], "
                              "\"you\": {\"rank\": 7, \"name\": \"Ana\", \"timeMs\": 9999, \"ticks\": 300, \"ride\": 9}}";
// The answer names level 1, yet tests use it for rides of other levels too. The place in it is
// filed under the level of the ride that was sent.
const std::string TAKEN_RIDE = "{\"ride\": 9, \"level\": 1, \"physics\": 1, \"ticks\": 300, \"timeMs\": 9999, "
                               "\"best\": true, \"rank\": 21, \"riders\": 112, \"record\": {\"name\": \"Bo\", "
                               "\"timeMs\": 9876, \"ride\": 77}}";

/// A clock the test moves.
struct TestClock : Clock {
    // Stands still unless a test sets it. However many frames run, a retry that waits on time does
    // not come due by itself.
    double now = 0;
    double nowMs() const override { return now; }
};

/// A data folder, the canned server and the game's records client over them.
struct OnlineWorld {
    fs::path dir;
    CannedHttpClient http;
    TestClock clock;
    // Declared last because it works on the client and the clock above, which must outlive it.
    std::unique_ptr<OnlineRecords> records;

    explicit OnlineWorld(const std::string& name) : dir(fs::temp_directory_path() / ("fw-online-" + name)) {
        // Clears what an aborted earlier run may have left under the same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        start();
    }
    ~OnlineWorld() {
        // The client goes before its folder, so nothing still uses the files while they are
        // removed.
        records.reset();
        fs::remove_all(dir);
    }
    /// The game starts (again) over the same folder.
    void start() {
        // The old client is destroyed before the new one is built. Assigning alone would build the
        // new one first, and two clients would be alive over the same files.
        records.reset();
        // Only the client is new. The canned server keeps its prepared answers and its list of
        // sent requests across a restart, and the clock keeps its time.
        records = std::make_unique<OnlineRecords>(http, API, [this](const std::string& name) {
            return std::make_unique<FileBlobStore>(dir, name);
        });
        records->useClock(&clock);
    }
    /// A few frames: what was sent is answered and the records client moves on.
    void frames(int n = 4) {
        // Delivering comes first, so a request made by update() in one frame is answered in the
        // next. A full exchange needs two frames.
        for (int i = 0; i < n; ++i) {
            http.deliver();
            records->update();
        }
    }
    void haveIdentity() {
        // The stream is a temporary and closes at the end of this statement, so the bytes are in
        // the file before start() reads it. A queue already on disk is left alone.
        std::ofstream(dir / "FrostwheelPlayer.json") << MADE;
        start();
    }
    // A file that does not exist reads as an empty string, so a search in the result fails instead
    // of the read.
    std::string file(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int sentTo(const std::string& method, const std::string& path) const {
        int n = 0;
        // Adds one where both method and path match. The count runs from the making of the world,
        // restarts included.
        for (const HttpRequest& r : http.sent()) n += r.method == method && CannedHttpClient::pathOf(r.url) == path;
        return n;
    }
};

struct OnlineRecordsTest : ::testing::Test, OnlineWorld {
    // The running test's name becomes the folder's name, which keeps the tests out of each other's
    // files. Inheriting the world lets a test body use its members directly.
    OnlineRecordsTest() : OnlineWorld(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
};

// A plain TEST in a suite of its own name, because each case needs a fresh world of its own.
// GoogleTest does not allow TEST and TEST_F to share a suite name.
TEST(OnlineRecords, EachAnswerToARideLeavesTheQueueAsItShould) {
    struct Case {
        const char* what;
        HttpAnswer answer;
        // 0 where the answer settles the ride, whether it was taken or refused for good; 1 where
        // the ride must be tried again.
        std::size_t queuedAfter;
        // Only the 401 gives up the identity. The ride stays queued then, to go out under the next
        // player.
        bool identityKept;
        // Even an odd answer such as the 404 page counts as being online; only the 503 and no
        // answer at all do not.
        bool onlineAfter;
    } cases[] = {
        {"taken", CannedHttpClient::answer(201, TAKEN_RIDE), 0, true, true},
        {"sent before", CannedHttpClient::answer(200, TAKEN_RIDE), 0, true, true},
        {"another physics", CannedHttpClient::answer(409, "{\"error\": \"physics-version\", \"physics\": 2}"), 0, true, true},
        {"lost", CannedHttpClient::answer(422, "{\"error\": \"ride-lost\", \"reason\": \"short\"}"), 0, true, true},
        {"too many", CannedHttpClient::answer(429, "{\"error\": \"too-many-requests\"}", "30"), 1, true, true},
        {"unknown player", CannedHttpClient::answer(401, "{\"error\": \"unauthorised\"}"), 1, false, true},
        {"database down", CannedHttpClient::answer(503, "{\"error\": \"unavailable\"}"), 1, true, false},
        // Answers that are not the records API's keep the ride for a later try.
        {"moved", CannedHttpClient::answer(301, ""), 1, true, true},
        {"not a records server", CannedHttpClient::answer(404, "<html></html>"), 1, true, true},
        {"unreachable", HttpAnswer{}, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnlineWorld w("answers");
        // These names stand for the members themselves and are not copies. After w.start() below,
        // `records` is therefore the new client.
        auto& [dir, http, clock, records] = w;
        w.haveIdentity();
        http.queueAnswer("/api/v1/rides", c.answer);
        records->bestKept(1, "RIDE-ONE");
        EXPECT_EQ(records->queued(), 1u);
        w.frames();
        // The clock has not moved during the four frames, so a second request would mean that the
        // wait was ignored.
        EXPECT_EQ(w.sentTo("POST", "/api/v1/rides"), 1) << "one try while the wait lasts";
        EXPECT_EQ(records->queued(), c.queuedAfter);
        EXPECT_EQ(records->online(), c.onlineAfter);
        EXPECT_EQ(records->playerId(), c.identityKept ? ID : "");
        EXPECT_EQ(fs::exists(dir / "FrostwheelPlayer.json"), c.identityKept);
        if (!c.identityKept) {
            EXPECT_EQ(w.file("FrostwheelPlayer-" + ID + ".json").find(ID) != std::string::npos, true) << "kept aside";
            EXPECT_EQ(records->nameState(), NameState::Wanted) << "a new player is made under a name";
        }
        // A new client knows only what the files hold, so the count now comes from disk and not
        // from memory.
        w.start();
        EXPECT_EQ(records->queued(), c.queuedAfter) << "the queue on disk is the same";
    }
}

TEST_F(OnlineRecordsTest, TheRideSentCarriesItsBytesTypeAndThePlayersKey) {
    haveIdentity();
    http.standingAnswer("/api/v1/rides", CannedHttpClient::answer(201, TAKEN_RIDE));
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    // The 14 bytes are the thirteen written characters and the literal's own closing zero.
    const std::string ride("FWR\0\x01\xff binary", 14);
    records->bestKept(4, ride);
    frames();
    ASSERT_EQ(http.sent().size(), 1u);
    const HttpRequest& r = http.sent().front();
    EXPECT_EQ(r.url, API + "/rides");
    EXPECT_EQ(r.body, ride);
    EXPECT_EQ(r.contentType, "application/octet-stream");
    ASSERT_EQ(r.headers.size(), 1u);
    EXPECT_EQ(r.headers[0].first, "Authorization");
    EXPECT_EQ(r.headers[0].second, "Bearer " + ID + "." + SECRET);
    EXPECT_EQ(records->place(4)->rank, 21) << "the answer's own place";
    EXPECT_EQ(records->place(4)->riders, 112);
}

TEST_F(OnlineRecordsTest, NamingMakesThePlayerThenTheQueueGoesOut) {
    http.standingAnswer("/api/v1/rides", CannedHttpClient::answer(201, TAKEN_RIDE));
    // Both rides are kept before there is a player, so they have to wait in the queue through all
    // the refusals below.
    records->bestKept(1, "R1");
    records->bestKept(2, "R2");
    frames();
    EXPECT_EQ(http.sent().size(), 0u) << "nothing goes without a player";
    EXPECT_EQ(records->nameState(), NameState::Wanted);
    // Each refused name leaves the queue at two and no identity file. The last step gets no answer
    // at all: the state stays at Sending, since the name itself was not refused.
    struct Step {
        HttpAnswer answer;
        NameState state;
    } steps[] = {
        {CannedHttpClient::answer(409, "{\"error\": \"name-taken\"}"), NameState::Taken},
        {CannedHttpClient::answer(422, "{\"error\": \"name-invalid\"}"), NameState::Invalid},
        {HttpAnswer{}, NameState::Sending},
    };
    for (const Step& step : steps) {
        http.queueAnswer("/api/v1/players", step.answer);
        records->giveName("Ana");
        EXPECT_EQ(records->nameState(), NameState::Sending);
        frames(2);
        EXPECT_EQ(records->nameState(), step.state);
        EXPECT_EQ(records->queued(), 2u);
        EXPECT_FALSE(fs::exists(dir / "FrostwheelPlayer.json"));
    }
    // Unreachable: the same name goes again once the wait is over.
    http.queueAnswer("/api/v1/players", CannedHttpClient::answer(201, MADE));
    // The clock moves past the first retry wait of the unanswered try. giveName() is not called
    // again, so the client must have remembered the name.
    clock.now += 2500;
    frames();
    EXPECT_EQ(records->nameState(), NameState::Unneeded);
    EXPECT_EQ(records->playerName(), "Ana");
    EXPECT_EQ(records->playerId(), ID);
    EXPECT_NE(file("FrostwheelPlayer.json").find(SECRET), std::string::npos);
    // The rides go one after the other, each needing a frame to be sent and one to be answered.
    frames(6);
    EXPECT_EQ(records->queued(), 0u);
    EXPECT_EQ(sentTo("POST", "/api/v1/rides"), 2);
    // The very first request is the first try at making the player, before a key existed.
    const HttpRequest& made = http.sent()[0];
    EXPECT_EQ(made.body, "{\"name\":\"Ana\"}");
    EXPECT_EQ(made.contentType, "application/json");
    EXPECT_TRUE(made.headers.empty()) << "making a player takes no key";
}

TEST_F(OnlineRecordsTest, NoRideGoesUnderAPlayerThatIsNotSaved) {
    http.standingAnswer("/api/v1/rides", CannedHttpClient::answer(201, TAKEN_RIDE));
    records->bestKept(1, "R1");
    // Something in the way of the identity's write, as a full disk would be.
    fs::create_directories(dir / "FrostwheelPlayer.json.tmp" / "in-the-way");
    http.queueAnswer("/api/v1/players", CannedHttpClient::answer(201, MADE));
    records->giveName("Ana");
    frames(6);
    // The player is known in memory although its file could not be written. That alone must not
    // release the queue.
    EXPECT_EQ(records->playerId(), ID);
    EXPECT_EQ(sentTo("POST", "/api/v1/rides"), 0) << "a restart would not find the player it went under";
    fs::remove_all(dir / "FrostwheelPlayer.json.tmp");
    // With the folder gone and the wait over, the identity is saved first, and the waiting ride
    // goes out after it.
    clock.now += 2500;
    frames(6);
    EXPECT_NE(file("FrostwheelPlayer.json").find(SECRET), std::string::npos);
    EXPECT_EQ(sentTo("POST", "/api/v1/rides"), 1);
    EXPECT_EQ(records->queued(), 0u);
}

TEST_F(OnlineRecordsTest, ARenameGoesAsThePlayerAndKeepsTheServersSpelling) {
    haveIdentity();
    // The refusal must leave the old name in place, while the state tells the screen why.
    http.queueAnswer("/api/v1/players/me/name", CannedHttpClient::answer(409, "{\"error\": \"name-taken\"}"));
    records->giveName("Bo");
    frames();
    EXPECT_EQ(records->nameState(), NameState::Taken);
    EXPECT_EQ(records->playerName(), "Ana");
    // This answer holds the id and the name but no secret, unlike the one to a new player. The
    // name is given with spaces around it, and the server's form of it is what stays.
    http.queueAnswer("/api/v1/players/me/name", CannedHttpClient::answer(200, "{\"id\": \"" + ID + "\", \"name\": \"Ana B\"}"));
    records->giveName("  Ana B ");
    frames();
    EXPECT_EQ(sentTo("PUT", "/api/v1/players/me/name"), 2);
    EXPECT_EQ(records->playerName(), "Ana B");
    start();
    EXPECT_EQ(records->playerName(), "Ana B") << "kept";
}

TEST_F(OnlineRecordsTest, AnUnknownPlayersRenameMakesANewPlayerOfThatName) {
    haveIdentity();
    // The first answer says that the server does not know the player. The client then makes a new
    // one under the name just given, without asking for it again.
    http.queueAnswer("/api/v1/players/me/name", CannedHttpClient::answer(401, "{\"error\": \"unauthorised\"}"));
    http.queueAnswer("/api/v1/players", CannedHttpClient::answer(201, MADE));
    records->giveName("Ana");
    frames();
    // MADE has the same id as the file did, so the id alone would not show that a new player was
    // made. This count does.
    EXPECT_EQ(sentTo("POST", "/api/v1/players"), 1);
    EXPECT_EQ(records->playerId(), ID);
    EXPECT_EQ(records->nameState(), NameState::Unneeded);
}

TEST_F(OnlineRecordsTest, ANewerBestReplacesTheQueuedOneEvenWhileItIsSent) {
    haveIdentity();
    http.standingAnswer("/api/v1/rides", CannedHttpClient::answer(201, TAKEN_RIDE));
    records->bestKept(3, "OLD");
    records->bestKept(3, "NEWER");
    EXPECT_EQ(records->queued(), 1u);
    // Only update() runs, with no deliver(), so the request stays open while the next best
    // arrives. The answer to NEWER must then not take NEWEST off the queue.
    records->update();  // NEWER is on its way
    records->bestKept(3, "NEWEST");
    frames();
    ASSERT_EQ(sentTo("POST", "/api/v1/rides"), 2);
    EXPECT_EQ(http.sent()[0].body, "NEWER");
    EXPECT_EQ(http.sent()[1].body, "NEWEST");
    EXPECT_EQ(records->queued(), 0u);
}

TEST_F(OnlineRecordsTest, OfflineTriesWaitLongerUpToAMinuteAndARefreshTriesAtOnce) {
    haveIdentity();
    // No answer is prepared for the ride, so each try ends as unreachable.
    records->bestKept(1, "R1");
    std::vector<double> tries;
    std::size_t seen = 0;
    // 30 * 300 frames of a thirtieth of a second each make 300 seconds, long enough for the wait
    // to grow to its limit.
    for (int frame = 0; frame < 30 * 300; ++frame) {
        clock.now = frame * 1000.0 / 30;
        frames(1);
        if (http.sent().size() > seen) {
            seen = http.sent().size();
            tries.push_back(clock.now);
        }
    }
    ASSERT_GE(tries.size(), 6u);
    // Starts at 2 because each step compares two neighbouring gaps. A try can only fall on a
    // frame, about 33 ms apart, so 40 ms are allowed for that.
    for (std::size_t i = 2; i < tries.size(); ++i) {
        EXPECT_GE(tries[i] - tries[i - 1], tries[i - 1] - tries[i - 2] - 40) << "never sooner";
        EXPECT_LE(tries[i] - tries[i - 1], 60000 + 100) << "at most a minute";
    }
    EXPECT_LE(tries[1] - tries[0], 5000) << "the first wait is a few seconds";
    EXPECT_EQ(records->queued(), 1u);
    EXPECT_EQ(records->winLine(1), "offline");
    records->refreshRecords();
    // The clock has not moved since the loop ended, so a new request here can only come from the
    // refresh.
    frames(1);
    EXPECT_GT(http.sent().size(), seen) << "the game's refresh does not wait";
}

TEST_F(OnlineRecordsTest, TooManyRequestsWaitsTheSecondsTheServerGave) {
    haveIdentity();
    // The answer is heard with the clock at 0, so a wait of 90 seconds ends at 90000. At 89000 the
    // ride must still hold back; at 90000 it goes.
    http.queueAnswer("/api/v1/rides", CannedHttpClient::answer(429, "{}", "90"));
    http.queueAnswer("/api/v1/rides", CannedHttpClient::answer(201, TAKEN_RIDE));
    records->bestKept(1, "R1");
    frames();
    clock.now = 89000;
    records->refreshRecords();  // the game's own asking does not cut the wait short
    frames();
    EXPECT_EQ(sentTo("POST", "/api/v1/rides"), 1);
    clock.now = 90000;
    frames();
    EXPECT_EQ(sentTo("POST", "/api/v1/rides"), 2);
    EXPECT_EQ(records->queued(), 0u);
}

TEST_F(OnlineRecordsTest, TheLinesSayWhatTheServerLastSaid) {
    EXPECT_EQ(records->winLine(1), "");
    records->refreshRecords();
    EXPECT_EQ(records->winLine(1), "") << "while asking";
    frames();
    EXPECT_EQ(records->winLine(1), "offline");
    EXPECT_EQ(records->selectLine(1), "offline");
    // This starts a new client, which also forgets the offline state seen above.
    haveIdentity();
    http.standingAnswer("/api/v1/records", CannedHttpClient::answer(200, RECORDS));
    http.standingAnswer("/api/v1/levels/1/board", CannedHttpClient::answer(200, BOARD_7TH));
    records->refreshRecords();
    frames();
    EXPECT_EQ(records->winLine(1), "World 00:09.87");
    EXPECT_EQ(records->record(1)->name, "Bo");
    EXPECT_EQ(records->record(1)->ride, 77);
    EXPECT_EQ(records->record(2), std::nullopt);
    // The player's own place comes with the board and not with the records, so the line gains its
    // second half only now. The select line stays without it.
    records->refreshBoard(1);
    frames();
    EXPECT_EQ(http.sent().back().url, API + "/levels/1/board?player=" + ID);
    EXPECT_EQ(records->winLine(1), "World 00:09.87 \u00B7 you 7th of 112");
    EXPECT_EQ(records->selectLine(1), "World 00:09.87");
    EXPECT_EQ(records->selectLine(2), "");
}

TEST_F(OnlineRecordsTest, TheRecordRideIsFetchedAfterTheRecords) {
    http.standingAnswer("/api/v1/records", CannedHttpClient::answer(200, RECORDS));
    http.standingAnswer("/api/v1/rides/77", CannedHttpClient::answer(200, "RIDE77"));
    std::vector<std::optional<std::string>> got;
    auto keep = [&](std::optional<std::string> bytes) { got.push_back(std::move(bytes)); };
    // Both are asked for before any records are known, so the client has to fetch the list first
    // to learn which ride holds each level.
    records->fetchRecordRide(1, keep);
    records->fetchRecordRide(2, keep);
    EXPECT_TRUE(got.empty()) << "never inside the call";
    frames();
    ASSERT_EQ(got.size(), 2u);
    // Level 2 is answered first although it was asked for second: the list alone settles it, while
    // level 1 needs one more request for the ride's bytes.
    EXPECT_EQ(got[0], std::nullopt) << "nobody rode level 2";
    EXPECT_EQ(got[1], std::optional<std::string>("RIDE77"));
    records->fetchRecordRide(1, keep);
    EXPECT_EQ(got.size(), 2u);
    frames();
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(sentTo("GET", "/api/v1/records"), 1) << "records already heard";
}

TEST_F(OnlineRecordsTest, ADeclinedNameIsAskedAgainAtTheNextBest) {
    records->bestKept(1, "R1");
    EXPECT_EQ(records->nameState(), NameState::Wanted);
    records->declineName();
    EXPECT_EQ(records->nameState(), NameState::Unneeded);
    // The restart leaves both the queue and the wish for a name to be seen: R1 is still there, and
    // the next best asks again.
    start();
    records->bestKept(2, "R2");
    EXPECT_EQ(records->nameState(), NameState::Wanted);
    EXPECT_EQ(records->queued(), 2u);
}

TEST_F(OnlineRecordsTest, NoLogLineCarriesTheSecret) {
    haveIdentity();
    ::testing::internal::CaptureStderr();
    // The reason holds a line break once the JSON is read. It must appear as "?" in the log, so
    // that text from the server cannot start a line of its own.
    http.queueAnswer("/api/v1/rides", CannedHttpClient::answer(422, "{\"error\": \"ride-lost\", \"reason\": \"a\\nb\"}"));
    http.queueAnswer("/api/v1/rides", CannedHttpClient::answer(401, "{}"));
    records->bestKept(1, "R1");
    records->bestKept(2, "R2");
    frames();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("level 1 (ride-lost: a?b)"), std::string::npos) << said;
    // The id may be logged; only the secret must stay out.
    EXPECT_NE(said.find(ID), std::string::npos) << said;
    EXPECT_EQ(said.find(SECRET), std::string::npos) << said;
}

TEST_F(OnlineRecordsTest, DamagedFilesAreSetAsideAndTheGameGoesOn) {
    std::ofstream(dir / "FrostwheelPlayer.json") << "{\"id\": \"12\", \"secret\": \"x\"}";
    std::ofstream(dir / "FrostwheelOutbox.dat") << "FWOUTBOX 1\n1 999\nshort\n";
    ::testing::internal::CaptureStderr();
    // Neither file can be used, so the client starts with no player and an empty queue instead of
    // failing.
    start();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(records->playerId(), "");
    EXPECT_EQ(records->queued(), 0u);
    EXPECT_NE(said.find("FrostwheelOutbox.dat is damaged"), std::string::npos) << said;
    // Keeping a best and starting again shows that the damaged queue file does not stand in the
    // way of a new one.
    records->bestKept(5, "R5");
    start();
    EXPECT_EQ(records->queued(), 1u);
}

TEST_F(OnlineRecordsTest, WithoutAServerTheGameStaysOffline) {
    // Built by hand because start() passes API as the address. The test clock is not handed over
    // here.
    records = std::make_unique<OnlineRecords>(http, "", [this](const std::string& name) {
        return std::make_unique<FileBlobStore>(dir, name);
    });
    records->bestKept(1, "R1");
    records->refreshRecords();
    // Begins with a text, so that finding nullopt later proves the handler was called.
    std::optional<std::string> got = "unset";
    records->fetchRecordRide(1, [&](std::optional<std::string> b) { got = b; });
    frames();
    EXPECT_TRUE(http.sent().empty());
    EXPECT_EQ(got, std::nullopt);
    EXPECT_EQ(records->winLine(1), "offline");
    EXPECT_EQ(records->queued(), 1u) << "kept for a server later";
}

}  // namespace
}  // namespace fw
