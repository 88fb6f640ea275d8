// Best times, medals and the ghost of the best ride, through the whole game: level 1 ridden by
// its two recorded rides, the ghost in step across a pause, and the level select's ghost switch.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "code/Bike.h"
#include "code/Main.h"
#include "code/Medals.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

std::string replay(const std::string& name) {
    std::ifstream file(std::string(FROSTWHEEL_SOURCE_DIR) + "/tests/replays/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// A recorded ride from its race start on (the way to the title left out), for a game that is
/// already past the title.
std::string rideFromItsStart(const std::string& name) {
    std::string script = replay(name);
    const std::size_t at = script.find("\nstart ");
    EXPECT_NE(at, std::string::npos) << name;
    return script.substr(at + 1);
}

std::string text(Main& game, const std::string& path) {
    auto clip = game.root().find(path);
    return clip ? clip->text() : "<no " + path + ">";
}

/// The shown medal of a results screen: its frame, or 0 when it is hidden.
int shownMedal(Main& game, const std::string& screen) {
    auto medal = game.root().find(screen + ".medal");
    return medal && medal->visible() ? medal->currentFrame() : 0;
}

const GhostRider* ghost(Main& game) { return game.bestRides().ghost(); }

int clicksHeard(SimGame& g) {
    int n = 0;
    for (const SoundLogEntry& e : g.runner->sound().log())
        if (e.op == "play" && e.className == g.shared().run.buttonSnd) ++n;
    return n;
}

TEST(BestRides, LevelOneByTouchThenByKeysKeepsTheBestTheMedalAndTheGhost) {
    SimGame g;
    g.run(replay("level1_touch.sim"));
    Main& game = g.game();
    ASSERT_TRUE(g.showing("Win"));
    EXPECT_EQ(game.raceState.gameTime, 15300);
    EXPECT_EQ(game.bestRides().times().best(1), 15300) << "a first win is a new best";
    EXPECT_EQ(text(game, "Win.best"), "Best: 00:15.30");
    EXPECT_EQ(text(game, "Win.newBest"), "New best!");
    EXPECT_EQ(shownMedal(game, "Win"), medalFrame(medalFor(1, 15300)));
    EXPECT_EQ(medalFor(1, 15300), Medal::Bronze) << "a first-time rider's holding the throttle earns bronze";
    EXPECT_TRUE(std::filesystem::exists(g.dataDir / "FrostwheelRide1.fwr"));
    std::string dump = g.run("dump\n");
    EXPECT_NE(dump.find("\"bestTime\":15300"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"medal\":\"bronze\""), std::string::npos);
    EXPECT_NE(dump.find("\"bests\":{\"level1\":15300}"), std::string::npos);
    EXPECT_EQ(dump.find("\"ghost\":"), std::string::npos) << "no ghost rides off the race";

    // The keyed ride: the first ride's ghost rides along, tick for tick.
    g.run("click Win.nextLevel\ntick 2\nstart 1\ntick 40\n");
    ASSERT_TRUE(ghost(game));
    EXPECT_EQ(ghost(game)->rideTicks(), 459u) << "15300 ms";
    EXPECT_EQ(ghost(game)->shownTick(), 40u);
    dump = g.run("dump\n");
    EXPECT_NE(dump.find("\"ghost\":{\"x\":"), std::string::npos) << dump;
    g.run("click Interfata.pauseBtn\nclick Pauza.meniu\n");
    g.run(rideFromItsStart("level1.sim"));
    ASSERT_TRUE(g.showing("Win"));
    EXPECT_EQ(game.raceState.gameTime, 11533);
    EXPECT_EQ(game.bestRides().times().best(1), 11533);
    EXPECT_EQ(text(game, "Win.best"), "Best: 00:11.53");
    EXPECT_EQ(text(game, "Win.newBest"), "New best!");
    EXPECT_EQ(shownMedal(game, "Win"), medalFrame(Medal::Gold));
    dump = g.run("dump\n");
    EXPECT_NE(dump.find("\"medal\":\"gold\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"bests\":{\"level1\":11533}"), std::string::npos);

    // The touch ride again: slower, so the best and its ghost stay those of the keyed ride.
    g.run("click Win.nextLevel\ntick 2\nstart 1\ntick 2\n");
    ASSERT_TRUE(ghost(game));
    EXPECT_EQ(ghost(game)->rideTicks(), 24u + 168 + 12 + 112 + 30) << "every tick up to the one that hands over";
    g.run("touch down 7 600 300\ntick 488\ntouch up 7 600 300\ntick 10\n");
    ASSERT_TRUE(g.showing("Win"));
    EXPECT_EQ(text(game, "Win.newBest"), "");
    EXPECT_EQ(text(game, "Win.best"), "Best: 00:11.53");
    EXPECT_EQ(shownMedal(game, "Win"), medalFrame(medalFor(1, game.raceState.gameTime)));
    EXPECT_EQ(game.bestRides().times().best(1), 11533);
}

TEST(BestRides, TheGhostKeepsStepWithTheRideAcrossAPauseTheExitPopupAndFocusLoss) {
    SimGame g;
    g.run(replay("level1.sim"));
    Main& game = g.game();
    ASSERT_EQ(game.bestRides().times().best(1), 11533);

    // The same keys again from a fresh start: at every count of unfrozen ticks the ghost's chassis
    // stands where the bike's does, however long the race was frozen in between.
    auto inStep = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(ghost(game));
        const physics::Vec2 p = game.shared().race.masina->bodyB->position();
        EXPECT_NEAR(ghost(game)->chassis().x, p.x * 30, 0.01);
        EXPECT_NEAR(ghost(game)->chassis().y, p.y * 30, 0.01);
    };
    g.run("click Win.nextLevel\ntick 2\nstart 1\nkey down Up\nkey down Left\ntick 24\nkey up Left\nkey down Space\n"
          "tick 60\n");
    inStep("before the pause");
    const std::size_t shown = ghost(game)->shownTick();
    // A click is also a touch, and the overlay's release clears the throttle the keys hold: the
    // keys are pressed again before the next tick, so the ride stays the recorded one.
    const char* holdAgain = "key down Up\nkey down Space\n";
    g.run(std::string("click Interfata.pauseBtn\n") + holdAgain + "tick 1\n");
    const std::uint64_t changes = g.stage().changeCount();
    const long drawn = g.runner->host().framesToDraw();
    g.run("tick 90\n");
    EXPECT_EQ(ghost(game)->shownTick(), shown) << "the ghost waits while the race is paused";
    EXPECT_EQ(g.stage().changeCount(), changes) << "a paused race with its ghost stays still";
    EXPECT_EQ(g.runner->host().framesToDraw(), drawn);
    g.run(std::string("click Pauza.restarted\n") + holdAgain + "tick 50\n");
    inStep("after the pause");
    g.run(std::string("key down Back\ntick 40\nclick ExitPopup.noBtn\n") + holdAgain + "tick 30\n");
    inStep("after the exit popup");
    g.run("focus lost\ntick 40\nfocus gained\ntick 28\n");
    inStep("after focus came back");
    g.run("key up Space\nkey down Right\ntick 12\nkey up Right\nkey down Space\ntick 112\n"
          "key up Up\nkey up Space\ntick 30\n");
    ASSERT_TRUE(g.showing("Win"));
    // The race clock reads whole milliseconds, so each of the three frozen spans may move the
    // total by one.
    EXPECT_NEAR(game.raceState.gameTime, 11533, 3) << "the same ride, the frozen spans left out";
    EXPECT_EQ(text(game, "Win.newBest"), "") << "an equal time is no new best";
}

TEST(BestRides, AWinOverTheBronzeTimeShowsNoMedalOnTheScreenOrTheTile) {
    SimGame g;
    g.toTitle();
    // Five seconds standing at the start, then the throttle to the finish.
    g.run("start 1\ntick 150\nkey down Up\ntick 500\nkey up Up\n");
    Main& game = g.game();
    ASSERT_TRUE(g.showing("Win"));
    ASSERT_GT(game.raceState.gameTime, medalTimes(1)->bronze);
    EXPECT_EQ(shownMedal(game, "Win"), 0);
    EXPECT_EQ(text(game, "Win.newBest"), "New best!");
    EXPECT_EQ(game.bestRides().times().best(1), game.raceState.gameTime);
    const std::string dump = g.run("dump\n");
    EXPECT_NE(dump.find("\"medal\":null"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"bestTime\":" + std::to_string(static_cast<long>(game.raceState.gameTime))), std::string::npos);
    g.run("click Win.nextLevel\n");
    EXPECT_FALSE(game.root().find("SelectLevel.containerHolder.zone1.level1.medal"));
}

TEST(BestRides, TheGhostSwitchIsKeptClicksAndDoesNothingWhileInactive) {
    const auto data = testing::freshDataDir();
    {
        SimGame g({1280, 720}, data);
        g.run(replay("level1.sim"));
        g.run("click Win.nextLevel\ntick 2\n");
        Main& game = g.game();
        ASSERT_TRUE(g.showing("SelectLevel"));
        EXPECT_EQ(game.root().find("SelectLevel.ghostBtn")->currentFrame(), 1);
        auto tileMedal = game.root().find("SelectLevel.containerHolder.zone1.level1.medal");
        ASSERT_TRUE(tileMedal) << "an open tile with a best shows its medal";
        EXPECT_EQ(tileMedal->currentFrame(), medalFrame(Medal::Gold));
        EXPECT_FALSE(game.root().find("SelectLevel.containerHolder.zone1.level2.medal")) << "no best, no medal";
        EXPECT_FALSE(game.root().find("SelectLevel.containerHolder.zone1.level3.medal")) << "locked";

        const int clicks = clicksHeard(g);
        g.run("focus lost\nclick SelectLevel.ghostBtn\nfocus gained\n");
        EXPECT_TRUE(game.settingsRecord().ghostsOn()) << "no effect while inactive";
        EXPECT_EQ(clicksHeard(g), clicks) << "and no click";
        g.run("click SelectLevel.ghostBtn\n");
        EXPECT_FALSE(game.settingsRecord().ghostsOn());
        EXPECT_EQ(game.root().find("SelectLevel.ghostBtn")->currentFrame(), 2);
        EXPECT_EQ(clicksHeard(g), clicks + 1) << "it clicks like the other buttons";
    }
    SimGame again({1280, 720}, data);
    again.toTitle();
    again.run("start 1\ntick 5\n");
    EXPECT_FALSE(again.game().settingsRecord().ghostsOn()) << "the choice is kept";
    EXPECT_FALSE(ghost(again.game())) << "no ghost rides while they are switched off";
    EXPECT_EQ(again.game().bestRides().times().best(1), 11533) << "the best is kept across a restart";
}

}  // namespace
}  // namespace fw
