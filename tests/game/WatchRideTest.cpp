// Watching a kept ride, through the whole game: WATCH on the win screen, on the congratulations
// and on the level select plays the ride back as a race that takes no input, shows that it is a
// replay, keeps nothing and asks for nothing, and ends back on the screen it came from; a ride of
// another version says so and is not played; the runner's ride and save-ride carry rides in and
// out.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "code/Main.h"
#include "tests/game/SimFixture.h"
#include "tests/game/SimProcess.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using testing::SimGame;

const fs::path REPLAYS = fs::path(FROSTWHEEL_SOURCE_DIR) / "tests" / "replays";

std::string script(const std::string& name) { return testing::readAll(REPLAYS / name); }

// A clip that is not there gives "<no Win.time>", say, so a failed comparison names the missing
// path instead of dereferencing null.
std::string text(Main& game, const std::string& path) {
    auto clip = game.root().find(path);
    return clip ? clip->text() : "<no " + path + ">";
}

bool watchShown(Main& game, const std::string& screen) {
    auto b = game.root().find(screen + ".watchBtn");
    return b && b->visible();
}

/// Every record file of the data folder with its bytes.
std::map<std::string, std::string> records(const fs::path& dir) {
    // Keyed by file name, so two snapshots compare equal whatever order the folder lists its files
    // in.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = testing::readAll(e.path());
    return out;
}

/// Ticks until the replay has handed off (at most `limit` frames); returns the frames run.
int rideOut(SimGame& g, int limit = 1000) {
    int n = 0;
    // The limit keeps a replay that never ends from hanging the test; the count returned is then
    // the limit itself.
    while (g.game().replaying() && n < limit) {
        g.frames(1);
        ++n;
    }
    return n;
}

TEST(WatchRide, TheWinScreensWatchPlaysTheRideWithoutInputAndEndsBackOnIt) {
    SimGame g;
    g.run(script("level1.sim"));
    Main& game = g.game();
    ASSERT_TRUE(g.showing("Win"));
    ASSERT_TRUE(watchShown(game, "Win")) << "the new best's ride is kept";
    // The recorder runs during a replay too, so this is taken now, from the race, and compared
    // with what the replay leaves there.
    const std::uint64_t raced = game.bestRides().recorder().fingerprint();
    const auto kept = records(g.dataDir);
    const std::string timeShown = text(game, "Win.time"), bestShown = text(game, "Win.best");
    const std::size_t adRequests = g.runner->ads().requests().size();

    g.run("click Win.watchBtn\ntick 1\n");
    ASSERT_TRUE(game.replaying());
    EXPECT_TRUE(game.root().find("Interfata.replaySign")) << "the sign says it is a replay";
    EXPECT_FALSE(g.showing("ScreenControl")) << "no touch controls";
    EXPECT_EQ(text(game, "Interfata.level"), "Level: 1");
    // Nothing the player presses reaches the bike.
    g.run("key down Down\nkey down Left\ntick 60\nkey up Down\nkey up Left\ntouch down 3 100 400\ntick 20\n"
          "touch up 3 100 400\n");
    // Paused and resumed as a race is.
    g.run("click Interfata.pauseBtn\ntick 30\n");
    EXPECT_TRUE(game.lifecycle.pauseGame);
    g.run("click Pauza.restarted\n");
    // Ticks already ridden: 1 after the click, 60 with the keys and 20 with the touch make 81. The
    // 30 under the pause move nothing, so 346 - 81 = 265 frames remain.
    const int frames = rideOut(g);
    EXPECT_EQ(frames, 346 - 81) << "the ride's 346 ticks, the pause not counted";
    ASSERT_TRUE(g.showing("Win")) << "back on the screen it came from";
    EXPECT_EQ(text(game, "Win.time"), timeShown);
    EXPECT_EQ(text(game, "Win.best"), bestShown);
    EXPECT_EQ(game.bestRides().recorder().fingerprint(), raced) << "the same race, bit for bit";
    EXPECT_EQ(records(g.dataDir), kept) << "a replay saves nothing";
    EXPECT_EQ(g.runner->ads().requests().size(), adRequests) << "and asks for no ad";
    EXPECT_EQ(game.progress.selectableLevel, 2);
    g.run("click Win.nextLevel\ntick 2\n");
    EXPECT_TRUE(g.showing("SelectLevel")) << "the screen works as before";
}

TEST(WatchRide, TheLevelSelectsWatchActsOnTheCurrentLevelAndLeavingEndsItThere) {
    SimGame g;
    g.run(script("level1.sim"));
    g.run("click Win.nextLevel\ntick 2\n");
    Main& game = g.game();
    ASSERT_TRUE(g.showing("SelectLevel"));
    EXPECT_FALSE(watchShown(game, "SelectLevel")) << "level 2, the current one, has no kept ride";
    // Starts level 1 just to make it the current level, then leaves it. A race left through the
    // pause screen ends on the title, from where the menus lead back to the level select.
    g.run("start 1\ntick 1\nclick Interfata.pauseBtn\nclick Pauza.meniu\nclick TitleScreen.playTitle\n"
          "click Instructions.playInstr\ntick 2\n");
    ASSERT_TRUE(g.showing("SelectLevel"));
    ASSERT_TRUE(watchShown(game, "SelectLevel"));
    g.run("click SelectLevel.watchBtn\ntick 100\n");
    ASSERT_TRUE(game.replaying());
    // The same two clicks that took the race to the title end the replay on the level select.
    g.run("click Interfata.pauseBtn\nclick Pauza.meniu\ntick 1\n");
    EXPECT_FALSE(game.replaying());
    EXPECT_TRUE(g.showing("SelectLevel")) << "left through the pause screen, back where it came from";
    EXPECT_FALSE(g.showing("TitleScreen"));
}

TEST(WatchRide, TheCongratulationsWatchPlaysTheLastLevelsRide) {
    SimGame g;
    g.run(script("level20.sim"));
    Main& game = g.game();
    ASSERT_TRUE(g.showing("Congratulations"));
    ASSERT_TRUE(watchShown(game, "Congratulations"));
    g.run("click Congratulations.watchBtn\ntick 1\n");
    ASSERT_TRUE(game.replaying());
    EXPECT_EQ(text(game, "Interfata.level"), "Level: 20");
    g.run("click Interfata.reset\ntick 50\n");
    // One tick was ridden before the reset, so a recorder that kept counting would read 51 here.
    EXPECT_EQ(game.replaying() ? game.bestRides().recorder().ticks() : 0u, 50u) << "restarted from its start";
    rideOut(g);
    EXPECT_TRUE(g.showing("Congratulations"));
    EXPECT_EQ(game.shared().currentLevel, 1) << "as the congratulations left it";
}

TEST(WatchRide, ARideOfAnotherVersionSaysSoAndIsNotPlayed) {
    // The ride of level 1, kept by an older game: another physics version.
    std::string bytes = testing::readAll(REPLAYS / "level1.fwr");
    // Adding one gives another version whatever the byte holds, and leaves the rest of the ride
    // intact.
    bytes[6] = static_cast<char>(bytes[6] + 1);
    // The order matters: freshDataDir empties the folder, the ride is written into it, and only
    // then does the game start on it. Passing dir by hand keeps SimGame from emptying it again.
    const fs::path dir = testing::freshDataDir();
    fs::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the game is built.
    std::ofstream(dir / "FrostwheelRide1.fwr", std::ios::binary) << bytes;
    SimGame g({1280, 720}, dir);
    g.run("tick 210\nclick TitleScreen.playTitle\ntick 2\nclick Instructions.playInstr\ntick 2\n");
    Main& game = g.game();
    ASSERT_TRUE(g.showing("SelectLevel"));
    ASSERT_TRUE(watchShown(game, "SelectLevel")) << "the old ride is kept";
    g.run("click SelectLevel.watchBtn\ntick 1\n");
    EXPECT_FALSE(game.replaying());
    EXPECT_EQ(game.rideMessage(), "This ride was recorded with another version of the game");
    EXPECT_EQ(testing::readAll(dir / "FrostwheelRide1.fwr"), bytes) << "and left as it is";
    EXPECT_FALSE(game.bestRides().times().best(1)) << "it is no best";
}

TEST(WatchRide, TheRunnerSavesTheLastRideAndPlaysRideFilesBackAsTheGameDoes) {
    SimGame g;
    const fs::path saved = g.dataDir / "mine.fwr";
    std::ostringstream none;
    // run() would fail the test on an error, so a refusal that is expected goes to command(),
    // which returns the error text.
    EXPECT_NE(g.runner->command("save-ride " + saved.string(), none), "") << "no race yet";
    g.run(script("level1.sim"));
    g.run("save-ride " + saved.string() + "\n");
    // Riding by the script's keys gives the stored ride byte for byte, so both the recording and
    // the file format are pinned to it.
    EXPECT_EQ(testing::readAll(saved), testing::readAll(REPLAYS / "level1.fwr"));

    SimGame other;
    other.run("tick 212\nride " + (REPLAYS / "level7.fwr").string() + "\ntick 1\n");
    ASSERT_TRUE(other.game().replaying());
    rideOut(other);
    EXPECT_TRUE(other.showing("SelectLevel")) << "a ride from outside ends on the level select";
    EXPECT_EQ(other.game().bestRides().lastRide()->ticks, 352u);
    EXPECT_TRUE(records(other.dataDir).empty() || !records(other.dataDir).count("FrostwheelRide7.fwr"))
        << "nothing of it is kept";

    const fs::path junk = other.dataDir / "junk.fwr";
    std::ofstream(junk) << "not a ride";
    // A file that is no ride is not a script error, or run() would fail here; the reason comes in
    // the output after "ride: ".
    const std::string said = other.run("ride " + junk.string() + "\n");
    EXPECT_NE(said.find("ride: "), std::string::npos) << said;
    EXPECT_FALSE(other.game().replaying());
    EXPECT_EQ(other.game().rideMessage(), "This ride file cannot be played");
}

TEST(WatchRide, EarlyResultsKeepTheWholeRideAndARideCutShortIsNone) {
    // The keyed ride of level 1, its results brought 20 ticks early by a closed interstitial: its
    // ride is the whole countdown's all the same.
    std::string early = script("level1.sim");
    // Cuts the script at its last "tick 30", drops what follows and waits 10 ticks before the ad
    // closes: 30 - 10 = 20 ticks early.
    early = early.substr(0, early.rfind("tick 30")) + "tick 10\nad dismissed\n";
    SimGame g([](SimOptions& o) { o.adsSupported = true; });
    g.run(early);
    ASSERT_TRUE(g.showing("Win"));
    ASSERT_TRUE(g.game().bestRides().lastRide());
    EXPECT_EQ(encodeRide(*g.game().bestRides().lastRide()), testing::readAll(REPLAYS / "level1.fwr"));
    // 346 ticks of a thirtieth of a second are 11533.3 ms, kept as whole milliseconds. A ride
    // ended 20 ticks early would give about 10867.
    EXPECT_EQ(g.game().bestRides().times().best(1), 11533);
    EXPECT_EQ(g.game().bestRides().recorder().fingerprint(), 0xc9ed82926c1cd3aeull) << "as its recorded ride";

    // The same ride cut after the finish, before its countdown ends, does not ride as recorded.
    Ride cut = *readRide(testing::readAll(REPLAYS / "level1.fwr"), {}).ride;
    // The last run and the total shrink together, from 346 to 326 ticks in all, so the ride stays
    // consistent and is still accepted for playing.
    cut.runs.back().ticks -= 20;
    cut.ticks -= 20;
    SimGame other;
    const fs::path file = other.dataDir / "cut.fwr";
    fs::create_directories(other.dataDir);
    std::ofstream(file, std::ios::binary) << encodeRide(cut);
    other.run("tick 212\nride " + file.string() + "\ntick 1\n");
    ASSERT_TRUE(other.game().replaying());
    rideOut(other);
    // The recorded ticks are used up before the results would come, and a ride that ends so does
    // not become the last ride.
    EXPECT_FALSE(other.game().bestRides().lastRide()) << "no hand-off by its last tick";
}

TEST(WatchRide, RefusedInTheBackgroundAndByTheOnlineGateLeavingTheMenus) {
    const std::string level7 = testing::readAll(REPLAYS / "level7.fwr");
    SimGame g([](SimOptions& o) { o.cannedFeed.reset(); });  // offline: levels past 5 are gated
    g.run("tick 212\nclick TitleScreen.playTitle\ntick 2\nclick Instructions.playInstr\ntick 2\n");
    Main& game = g.game();
    ASSERT_TRUE(g.showing("SelectLevel"));
    g.run("focus lost\ntick 2\n");
    // The game is offline as well, so this answer shows that the background is checked before the
    // online gate.
    EXPECT_EQ(game.watchRideFile(level7), "the game is in the background");
    std::ostringstream said;
    EXPECT_NE(g.runner->command("ride " + (REPLAYS / "level7.fwr").string(), said), "");
    g.run("focus gained\ntick 2\n");
    // The refused ride was not kept for later: regaining the focus starts nothing.
    EXPECT_FALSE(game.replaying());
    EXPECT_TRUE(g.showing("SelectLevel"));

    EXPECT_EQ(game.watchRideFile(level7), "level 7 starts only while the game is online");
    EXPECT_FALSE(game.replaying());
    EXPECT_TRUE(g.showing("NoInternetScreen")) << "as for any race start of a gated level";
    EXPECT_EQ(game.shared().currentLevel, 1) << "the replay's level is given back";
}

}  // namespace
}  // namespace fw
