// The world's records on the game's screens, played by the real runner against the real records
// server on loopback: the win line, the tiles' lines, the name screen, RACE THE RECORD, WATCH
// RECORD, and a best kept offline that reaches the server once it is back.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/game/RecordsServer.h"
#include "tests/game/SimFixture.h"
#include "tests/game/SimProcess.h"
#include "platform/net/curl/CurlHttpClient.h"

namespace fw::testing {
namespace {

/// Level 1's recorded winning ride up to the win screen (its own closing dump left out).
std::string winLevel1() {
    std::string script = readAll(std::filesystem::path(FROSTWHEEL_SOURCE_DIR) / "tests/replays/level1.sim");
    return script.substr(0, script.rfind("dump"));
}

/// Lets the records' requests and the answers they lead to (records, then a ride) all arrive.
std::string settled() { return "settle\ntick 1\nsettle\ntick 1\nsettle\ntick 1\nsettle\ntick 1\n"; }

/// From the title to the level select.
constexpr const char* TO_SELECT = "tick 210\nsettle\ntick 1\nclick TitleScreen.playTitle\ntick 1\n"
                                  "click Instructions.playInstr\ntick 1\n";

/// A port on loopback where nothing listens: a server that was there and stopped.
std::string deadFeed(const std::filesystem::path& dir) {
    RecordsServer gone(dir / "gone");
    return gone.feed();
}

class RecordsScreens : public ::testing::Test {
protected:
    void SetUp() override {
        dir = freshDataDir();
        server = std::make_unique<RecordsServer>(dir / "server");
    }

    /// Runs `script` in the runner on the player folder `player`, with the feed `feed` (the
    /// server's by default); returns the last dump.
    std::string play(const std::string& script, const std::string& player, std::vector<std::string> more = {},
                     std::string feed = "") {
        const std::filesystem::path file = dir / (player + ".sim");
        std::ofstream(file) << script << "dump\n";
        std::vector<std::string> args{"--data", (dir / player).string(), "--feed",
                                      feed.empty() ? server->feed() : feed};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(file.string());
        SimRun run = runSim(args, dir);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        last = run;
        // The last line is the closing dump.
        const std::string out = run.out.substr(0, run.out.find_last_not_of('\n') + 1);
        return out.substr(out.rfind('\n') + 1);
    }

    /// A first player, Ana, holds level 1's record (11.53 s).
    void anaHoldsTheRecord() {
        std::string dump = play(winLevel1() + settled() + "type Ana\ntype-enter\n" + settled(), "ana");
        ASSERT_EQ(dumpField(dump, "queued"), "0") << dump;
    }

    std::filesystem::path dir;
    std::unique_ptr<RecordsServer> server;
    SimRun last;
};

TEST_F(RecordsScreens, OnlineWinGoesOnTheBoardAndShowsRecordAndPlace) {
    // The win asks for a name (a best waits and the player has none); once named, it is sent.
    std::string asked = play(winLevel1() + settled(), "ana");
    EXPECT_NE(dumpField(asked, "nameEntry"), "null") << asked;
    EXPECT_EQ(dumpField(asked, "nameState"), "wanted");
    EXPECT_EQ(dumpField(asked, "queued"), "1");

    std::string dump = play(winLevel1() + settled() + "type Ana\ntype-enter\n" + settled(), "ana2");
    EXPECT_EQ(dumpField(dump, "online"), "true");
    EXPECT_EQ(dumpField(dump, "queued"), "0");
    EXPECT_EQ(dumpField(dump, "playerName"), "Ana");
    EXPECT_EQ(dumpField(dump, "nameEntry"), "null");
    EXPECT_EQ(dumpField(dump, "Win.worldLine"), "World 00:11.53 · you 1st of 1");
    EXPECT_NE(dump.find("\"selectLines\":[\"World 00:11.53\""), std::string::npos) << dump;

    const std::string board = server->get("/api/v1/levels/1/board");
    EXPECT_NE(board.find("\"name\":\"Ana\""), std::string::npos) << board;
    EXPECT_NE(board.find("\"timeMs\":11533"), std::string::npos) << board;
}

TEST_F(RecordsScreens, OfflineThePlayIsAsBeforeAndTheLineSaysOffline) {
    std::string dump = play(winLevel1() + settled(), "offline", {}, deadFeed(dir));
    EXPECT_EQ(dumpField(dump, "online"), "false");
    EXPECT_EQ(dumpField(dump, "Win.worldLine"), "offline");
    EXPECT_EQ(dumpField(dump, "Win.newBest"), "New best!");
    EXPECT_EQ(dumpField(dump, "selectableLevel"), "2");
    // Nothing of the records is in the way: no name screen, no record buttons to press.
    EXPECT_EQ(dumpField(dump, "nameEntry"), "null");
    EXPECT_EQ(dumpField(dump, "queued"), "1");
    std::string script = winLevel1() + settled() + "click Win.raceRecordBtn\n";
    const std::filesystem::path file = dir / "press.sim";
    std::ofstream(file) << script;
    SimRun run = runSim({"--data", (dir / "press").string(), "--feed", deadFeed(dir), file.string()}, dir);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("raceRecordBtn"), std::string::npos) << run.err;
}

TEST_F(RecordsScreens, BestKeptOfflineIsSentOnceTheServerIsBack) {
    server->stop();
    std::string offline = play(winLevel1() + settled(), "later", {}, deadFeed(dir));
    ASSERT_EQ(dumpField(offline, "queued"), "1");
    server->start();
    // A new run (the queue kept on disk), named from the level select's NAME button.
    std::string dump = play(std::string(TO_SELECT) + settled() + "click SelectLevel.nameBtn\ntick 1\n"
                                "type Later\ntype-enter\n" + settled(),
                            "later");
    EXPECT_EQ(dumpField(dump, "queued"), "0") << dump;
    EXPECT_EQ(dumpField(dump, "playerName"), "Later");
    EXPECT_NE(server->get("/api/v1/levels/1/board").find("\"name\":\"Later\""), std::string::npos);
}

TEST_F(RecordsScreens, RaceTheRecordRacesTheRecordsGhost) {
    anaHoldsTheRecord();
    std::string dump = play(winLevel1() + settled() + "click Win.raceRecordBtn\n" + settled() + "tick 30\n", "ana");
    EXPECT_EQ(dumpField(dump, "raceRunning"), "true") << last.err;
    EXPECT_EQ(dumpField(dump, "rival"), "1");
    EXPECT_EQ(dumpField(dump, "rides"), "record");
    EXPECT_NE(dump.find("\"ticks\":346,\"rides\":\"record\""), std::string::npos) << dump;
}

TEST_F(RecordsScreens, WatchRecordPlaysTheRecordsRideFromTheLevelSelect) {
    anaHoldsTheRecord();
    // A player who never rode level 1 sees its record on the tile and watches it.
    std::string dump = play(std::string(TO_SELECT) + settled() + "click SelectLevel.watchRecordBtn\n" + settled() +
                                "tick 10\n",
                            "bo");
    EXPECT_NE(dumpField(dump, "replay"), "null") << dump;
    EXPECT_NE(dump.find("\"from\":\"levelSelect\""), std::string::npos);
    EXPECT_NE(dump.find("\"ticks\":346"), std::string::npos);
    EXPECT_EQ(dumpField(dump, "keptRide"), "null");
}

TEST_F(RecordsScreens, TakenNameAsksAgainOnTheGamesOwnKeyboard) {
    anaHoldsTheRecord();
    std::string keys;
    for (const char* key : {"keyA", "keyShift", "keyN", "keyA", "keyOk"})
        keys += std::string("click NameEntry.keyboard.") + key + "\ntick 1\n";
    std::string taken = play(winLevel1() + settled() + keys + settled(), "bo", {"--no-keyboard"});
    EXPECT_EQ(dumpField(taken, "nameState"), "taken") << taken;
    EXPECT_EQ(dumpField(taken, "message"), "That name is taken. Try another.");
    EXPECT_EQ(dumpField(taken, "text"), "Ana");
    EXPECT_EQ(dumpField(taken, "queued"), "1");

    std::string again;
    for (const char* key : {"keyBackspace", "keyBackspace", "keyBackspace", "keyShift", "keyB", "keyShift", "keyO", "keyOk"})
        again += std::string("click NameEntry.keyboard.") + key + "\ntick 1\n";
    std::string named = play(winLevel1() + settled() + keys + settled() + again + settled(), "bo2", {"--no-keyboard"});
    EXPECT_EQ(dumpField(named, "playerName"), "Bo") << named;
    EXPECT_EQ(dumpField(named, "nameEntry"), "null");
    EXPECT_EQ(dumpField(named, "queued"), "0");
}

}  // namespace
}  // namespace fw::testing

namespace fw::testing {
namespace {

/// The page's own field over the game: it sends the whole text at every change, Enter as Submit
/// and its close as Cancel; the game shows what it sent and answers to both.
TEST(RecordsNameField, PageFieldTextIsTakenWholeAndItsCloseIsNotNow) {
    const std::filesystem::path dir = freshDataDir();
    RecordsServer server(dir / "server");
    SimGame game([&](SimOptions& o) {
        o.dataDir = dir / "player";
        o.feedServer = server.feed();
        o.makeHttp = [](const NetSettings& net) { return std::make_unique<CurlHttpClient>(net); };
    });
    game.runner->host().setTextEntry(TextEntry::PageField);
    game.run(std::string(TO_SELECT) + settled() + "click SelectLevel.nameBtn\ntick 1\n");
    ASSERT_TRUE(game.game().nameEntryOpen());
    EXPECT_TRUE(game.runner->host().typing());
    EXPECT_EQ(game.runner->host().typingMax(), 16);

    auto send = [&](TextEntryEvent::Kind kind, std::string text) { game.stage().dispatchTextEntry({kind, text}); };
    send(TextEntryEvent::Kind::Replace, "Zoë on ice and snow, for ever");
    Clip::Ptr field = game.game().root().find("NameEntry.name");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "Zoë on ice and s_") << "cut to 16 characters, never inside one";
    send(TextEntryEvent::Kind::Replace, "");
    send(TextEntryEvent::Kind::Submit, "");
    EXPECT_EQ(game.game().root().find("NameEntry.message")->text(), "Use 1 to 16 letters, digits or signs.");

    send(TextEntryEvent::Kind::Cancel, "");
    EXPECT_FALSE(game.game().nameEntryOpen());
    EXPECT_FALSE(game.runner->host().typing());
    EXPECT_EQ(game.game().records().playerName(), "");
    EXPECT_TRUE(game.showing("SelectLevel"));
}

}  // namespace
}  // namespace fw::testing
