/*
 * Walks the game through its screens and checks what is shown, what is unlocked and what reaches
 * the disk. Races are started directly or through the menus, and a finish or crash is forced by
 * setting a race flag and running the 30 ticks of the countdown. Buttons are clicked by script
 * path, so a click needs its screen to be up. The results are read from the screen list, the
 * progress in memory, the progress file and the sound log, which has to be cleared first when
 * clicks are counted. Progress in memory and on disk can differ, and several tests depend on that.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "code/Main.h"
#include "platform/Storage.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

/// What the progress file in `dir` holds for `key`, or nothing.
std::optional<StoredValue> stored(const std::filesystem::path& dir, const std::string& key) {
    // A new store is opened for each question, so the answer comes from the folder and not from
    // the progress the running game holds.
    FileKeyValueStore store(dir, "FrostwheelProgress");
    return store.get(key);
}

int buttonClicks(SimGame& g) {
    auto& log = g.runner->sound().log();
    // Counts plays of the button sound since the log was last cleared, so a test has to clear it
    // just before the click it is about.
    return static_cast<int>(std::count_if(log.begin(), log.end(), [](const SoundLogEntry& e) {
        return e.op == "play" && e.className == "ButtonS";
    }));
}

/// Races level `level` and forces the finish; the results are up afterwards.
void winLevel(SimGame& g, double level) {
    g.game().playGame(level, false);
    g.shared().raceFlags.levelPass = true;
    // One flag takes one tick off the countdown of 30 at a time, so the results are up on the last
    // of these frames.
    g.frames(30);
    // A failed ASSERT leaves this helper alone; the calling test carries on with its own checks.
    ASSERT_FALSE(g.game().raceRunning());
}

TEST(ScreenFlow, AWinUnlocksTheNextLevelOnlyFromTheHighestAndCongratulatesOnce) {
    struct Case {
        // `selectable` is the highest unlocked level before the race. Winning 7 with 7 unlocked
        // gives 8, while winning 3 with 7 unlocked leaves 7. At 20 there is nothing left to
        // unlock, and `done` decides between the one-time congratulations, which also send the
        // current level back to 1, and the ordinary win screen.
        double level, selectable;
        bool done;
        const char* screen;
        double selectableAfter, currentAfter;
    } cases[] = {
        {20, 20, false, "Congratulations", 20, 1},  // the first win of the last level
        {20, 20, true, "Win", 20, 20},              // the last level won again
        {3, 7, false, "Win", 7, 3},                 // below the highest unlocked: nothing new
        {7, 7, false, "Win", 8, 7},
        {19, 19, true, "Win", 20, 19},
    };
    for (auto& c : cases) {
        SimGame g;
        g.toTitle();
        g.game().progress.selectableLevel = c.selectable;
        g.game().progress.done = c.done;
        winLevel(g, c.level);
        std::string label = "level " + std::to_string(int(c.level)) + " of " + std::to_string(int(c.selectable));
        // The whole list is compared, so a screen left over from before the win fails the case
        // too.
        EXPECT_EQ(g.screens(), std::vector<std::string>{c.screen}) << label;
        EXPECT_EQ(g.game().progress.selectableLevel, c.selectableAfter) << label;
        EXPECT_EQ(g.shared().currentLevel, c.currentAfter) << label;
        // The flag is raised by the congratulations and otherwise keeps the value it had.
        EXPECT_TRUE(g.game().progress.done == (c.done || std::string(c.screen) == "Congratulations")) << label;
        // Every win is saved at once.
        EXPECT_EQ(stored(g.dataDir, "selectableLevel"), StoredValue{c.selectableAfter}) << label;
        // After the congratulations the file must already hold level 1, not the 20 that was just
        // won.
        EXPECT_EQ(stored(g.dataDir, "currentLevel"), StoredValue{c.currentAfter}) << label;
        EXPECT_EQ(stored(g.dataDir, "done"), StoredValue{g.game().progress.done}) << label;
    }
}

TEST(ScreenFlow, ResultScreensShowTheMessageOrTheRaceTime) {
    SimGame g;
    g.toTitle();
    g.game().playGame(4, false);
    g.shared().raceFlags.gameOver = true;
    g.frames(30);
    EXPECT_EQ(g.screens(), std::vector<std::string>{"Lost"});
    EXPECT_EQ(g.game().root().find("Lost.mesaj")->text(), "Try Again");
    // A lost race writes nothing.
    EXPECT_FALSE(std::filesystem::exists(g.dataDir / "FrostwheelProgress.xml"));
    // The restart goes straight back into level 4 without the instructions.
    g.run("click Lost.restart\n");
    EXPECT_TRUE(g.game().raceRunning());
    EXPECT_EQ(g.shared().currentLevel, 4);
    EXPECT_FALSE(g.shared().showInstr);

    g.frames(1);
    // 64500 ms and 30 ticks of 1000 / 30 ms make about 65500 ms, shown as 01:05. Without the
    // countdown's second it would read 01:04.
    g.game().raceState.gameTime = 64500;  // the countdown adds one more second
    g.shared().raceFlags.levelPass = true;
    g.frames(30);
    EXPECT_EQ(g.game().root().find("Win.time")->text(), "Time: 01:05");
}

TEST(ScreenFlow, NextLevelMovesOnInMemoryButNeverPastTheLast) {
    SimGame g;
    g.toTitle();
    g.game().progress.selectableLevel = 20;
    // With `done` already set, winning level 20 leads to the win screen, the one that has the
    // `nextLevel` button.
    g.game().progress.done = true;
    winLevel(g, 20);
    g.run("click Win.nextLevel\n");
    EXPECT_EQ(g.shared().currentLevel, 20);
    EXPECT_EQ(g.screens(), std::vector<std::string>{"SelectLevel"});

    // Level 12 is well below the highest unlocked, so here the button has room to move on.
    winLevel(g, 12);
    g.run("click Win.nextLevel\n");
    EXPECT_EQ(g.shared().currentLevel, 13);
    EXPECT_EQ(stored(g.dataDir, "currentLevel"), StoredValue{12.0});  // not saved until the next save
    // Starting the race from the level screen is the save that brings the file up to level 13.
    g.run("click SelectLevel.playSelectLvl\n");
    EXPECT_EQ(stored(g.dataDir, "currentLevel"), StoredValue{13.0});
    EXPECT_TRUE(g.game().raceRunning());
}

TEST(ScreenFlow, EveryButtonButResetClicksBeforeItActs) {
    // Each case reaches its screen, clicks the button and checks where the game went.
    struct Case {
        const char* button;
        // `reach` brings a game at the title to the button's screen, and `check` looks at the game
        // after the click.
        std::function<void(SimGame&)> reach;
        std::function<void(SimGame&)> check;
    };
    auto race = [](SimGame& g) {
        g.game().playGame(2, false);
        g.frames(2);
    };
    // Keeps its own copy of `race`, so it stays usable inside the table of cases.
    auto paused = [race](SimGame& g) {
        race(g);
        g.run("click Interfata.pauseBtn\n");
    };
    auto onScreen = [](const char* name) {
        // The name is captured by value, because the parameter is gone by the time the returned
        // check is called.
        return [name](SimGame& g) { EXPECT_EQ(g.screens(), std::vector<std::string>{name}); };
    };
    Case cases[] = {
        {"TitleScreen.playTitle", [](SimGame&) {}, onScreen("Instructions")},
        {"Instructions.playInstr", [](SimGame& g) { g.run("click TitleScreen.playTitle\n"); },
         onScreen("SelectLevel")},
        {"Win.nextLevel", [](SimGame& g) { winLevel(g, 2); },
         [](SimGame& g) {
             EXPECT_EQ(g.screens(), std::vector<std::string>{"SelectLevel"});
             EXPECT_EQ(g.shared().currentLevel, 3);
         }},
        {"Lost.moreg",
         [](SimGame& g) {
             g.game().playGame(2, false);
             g.shared().raceFlags.gameOver = true;
             g.frames(30);
         },
         onScreen("Lost")},
        {"Pauza.meniu", paused,
         [](SimGame& g) {
             // Leaving a paused race must also lift the pause and end the race, or the title would
             // sit on top of a frozen game.
             EXPECT_EQ(g.screens(), std::vector<std::string>{"TitleScreen"});
             EXPECT_FALSE(g.game().lifecycle.pauseGame);
             EXPECT_FALSE(g.game().raceRunning());
         }},
        {"Congratulations.playAgain",
         [](SimGame& g) {
             g.game().progress.selectableLevel = 20;
             winLevel(g, 20);
         },
         [](SimGame& g) {
             EXPECT_EQ(g.screens(), std::vector<std::string>{"TitleScreen"});
             EXPECT_EQ(g.shared().currentLevel, 1);
             EXPECT_EQ(g.game().progress.selectableLevel, 20);
             // Screens that were not taken down would show up here as extra children.
             EXPECT_EQ(g.stage().root().numChildren(), 2u);  // root and one promotion holder
         }},
        {"ExitPopup.noBtn", [](SimGame& g) { g.run("key down Back\n"); },
         [](SimGame& g) {
             EXPECT_TRUE(g.showing("TitleScreen"));
             EXPECT_FALSE(g.showing("ExitPopup"));
             EXPECT_FALSE(g.game().lifecycle.exitScreenPop);
         }},
        {"ExitPopup.yesBtn", [](SimGame& g) { g.run("key down Back\n"); },
         [](SimGame& g) { EXPECT_TRUE(g.runner->host().quitRequested()); }},
    };
    for (auto& c : cases) {
        SimGame g;
        g.toTitle();
        c.reach(g);
        // Cleared after `reach`, which may click buttons of its own on the way.
        g.runner->sound().clearLog();
        g.run(std::string("click ") + c.button + "\n");
        const auto& log = g.runner->sound().log();
        // Guards the `front()` below, which must not be called on an empty log.
        ASSERT_FALSE(log.empty()) << c.button;
        // The click has to be the first sound in the log, ahead of whatever the button's action
        // plays.
        EXPECT_EQ(log.front().op + " " + log.front().className, "play ButtonS") << c.button;
        EXPECT_EQ(buttonClicks(g), 1) << c.button;
        c.check(g);
    }

    // "reset" restarts the race without a click.
    SimGame g;
    g.toTitle();
    race(g);
    g.runner->sound().clearLog();
    // Remembers the old HUD so that a restart, which builds a new one, can be told from a race
    // that simply went on.
    Clip* hudBefore = g.shared().race.interfata.get();
    g.run("click Interfata.reset\n");
    EXPECT_EQ(buttonClicks(g), 0);
    EXPECT_TRUE(g.game().raceRunning());
    EXPECT_NE(g.shared().race.interfata.get(), hudBefore);
    EXPECT_EQ(g.shared().currentLevel, 2);
}

TEST(ScreenFlow, AnUnknownButtonOnlyClicks) {
    SimGame g;
    g.toTitle();
    g.runner->sound().clearLog();
    Clip::Ptr stray = Clip::create("stray");
    // The event is made by hand and passed straight to the handler, since no clip on the stage has
    // this name.
    ClickEvent e{stray.get(), stray.get(), {}};
    g.game().buttonClick(e);
    EXPECT_EQ(buttonClicks(g), 1);
    EXPECT_TRUE(g.showing("TitleScreen"));
}

TEST(ScreenFlow, ClicksWhileInTheBackgroundAreIgnoredSilently) {
    SimGame g;
    g.toTitle();
    g.run("focus lost\n");
    g.runner->sound().clearLog();
    g.run("click TitleScreen.playTitle\nclick TitleScreen.moreg\n");
    // Neither the click sound nor the action may happen while the focus is lost. The same click
    // works after the focus returns, which shows that the path itself was right.
    EXPECT_TRUE(g.runner->sound().log().empty());
    EXPECT_FALSE(g.showing("Instructions"));
    g.run("focus gained\nclick TitleScreen.playTitle\n");
    EXPECT_EQ(g.screens(), std::vector<std::string>{"Instructions"});
}

TEST(ScreenFlow, ALeftScreenNoLongerAnswersItsButtons) {
    SimGame g;
    g.toTitle();
    // Holding the pointer keeps the screen alive after the game has left it.
    Clip::Ptr title = g.game().screens.titleScreen;
    g.run("click TitleScreen.playTitle\n");
    g.runner->sound().clearLog();
    // Sends the click directly to the old button, as a script path no longer leads to it. The log
    // was cleared after the first click, so a count of 0 speaks for this one.
    g.stage().dispatchClickOn(*title->child("playTitle"));
    EXPECT_EQ(buttonClicks(g), 0);
    EXPECT_EQ(g.screens(), std::vector<std::string>{"Instructions"});
}

TEST(ScreenFlow, AWholeRunFromSplashToTheNextLevelIsKeptAcrossARestart) {
    std::filesystem::path data;
    {
        SimGame g;
        // The folder is noted for the second game. The first one is destroyed at the end of this
        // block, so the two are not open on the same data at once.
        data = g.dataDir;
        g.toTitle();
        EXPECT_TRUE(g.showing("TitleScreen"));
        g.run("click TitleScreen.playTitle\ntick 2\nclick Instructions.playInstr\ntick 2\n");
        EXPECT_EQ(g.screens(), std::vector<std::string>{"SelectLevel"});
        g.run("click SelectLevel.playSelectLvl\ntick 2\n");
        ASSERT_TRUE(g.game().raceRunning());
        EXPECT_TRUE(g.shared().showInstr);  // level 1 from the menu
        EXPECT_TRUE(g.showing("ScreenControl2"));
        g.shared().raceFlags.levelPass = true;
        g.run("tick 30\n");
        EXPECT_EQ(g.screens(), std::vector<std::string>{"Win"});
        g.run("click Win.nextLevel\ntick 2\n");
        EXPECT_EQ(g.screens(), std::vector<std::string>{"SelectLevel"});
        EXPECT_EQ(g.shared().currentLevel, 2);
        // Frame 2 marks the current level. The second game below shows the other two: frame 1 for
        // an unlocked level that is not current and frame 3 for one still locked.
        EXPECT_EQ(g.game().root().find("SelectLevel.containerHolder.zone1.level2.lacat")->currentFrame(), 2);
    }
    SimGame again(ScreenSize{1280, 720}, data);
    again.toTitle();
    // The win was saved at once, so level 2 is still unlocked in the new game.
    EXPECT_EQ(again.game().progress.selectableLevel, 2);
    EXPECT_EQ(again.shared().currentLevel, 1);  // "nextLevel" was never saved
    again.run("click TitleScreen.playTitle\nclick Instructions.playInstr\n");
    EXPECT_EQ(again.game().root().find("SelectLevel.containerHolder.zone1.level2.lacat")->currentFrame(), 1);
    EXPECT_EQ(again.game().root().find("SelectLevel.containerHolder.zone1.level3.lacat")->currentFrame(), 3);
}

}  // namespace
}  // namespace fw
