/*
 * Drives whole headless games and compares the sound requests they log with the exact list
 * expected, in order. A test brings a game to some state, clears the log, acts, and turns what was
 * logged since into short strings with lines(). channels() reads what is still sounding instead,
 * so a request and its lasting effect can be checked apart. The fixture's game stands on the title
 * when a test body starts, while the table test builds a new game for each row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

/// The sound log since the last clear, one short line per request: "play Idle 0 99999 0.3",
/// "volume Idle 0.1", "stop Acc", "stopAll". The music's start offset is left out (its own
/// test follows it), as are completions of one-shot clicks.
std::vector<std::string> lines(SimGame& g) {
    std::vector<std::string> out;
    for (const SoundLogEntry& e : g.runner->sound().log()) {
        std::ostringstream line;
        line << e.op;
        if (!e.className.empty()) line << ' ' << e.className;
        if (e.op == "play") {
            // For music the first number is therefore the repeats: "play Music 0 0.25" is 0
            // repeats at volume 0.25, while "play Idle 80 99999 0.3" starts 80 ms in.
            if (e.className != "Music") line << ' ' << e.startMs;
            line << ' ' << e.repeats << ' ' << e.volume;
        } else if (e.op == "volume") {
            line << ' ' << e.volume;
        } else if (e.op == "complete" && e.className == "ButtonS") {
            continue;
        }
        out.push_back(line.str());
    }
    return out;
}

using Lines = std::vector<std::string>;

struct SoundRules : ::testing::Test {
    SimGame g;
    // The title's music is already playing when a test body starts, which is why "Music 0.25"
    // turns up in channels() though no test started it.
    void SetUp() override { g.toTitle(); }
    void race(double level = 2) {
        g.game().playGame(level, false);
        g.frames(2);
    }
    void clear() { g.runner->sound().clearLog(); }
    std::vector<std::string> channels() {
        std::vector<std::string> out;
        for (auto& c : g.runner->sound().activeChannels()) {
            std::ostringstream s;
            s << c.className << ' ' << c.volume;
            out.push_back(s.str());
        }
        return out;
    }
};

TEST_F(SoundRules, EachEventMakesItsOwnRequests) {
    struct Case {
        const char* event;
        std::function<void(SimGame&)> reach, act;
        Lines expected;
    };
    auto race = [](SimGame& game) {
        game.game().playGame(2, false);
        game.frames(2);
    };
    // The key stays down, so the rows built on this one find the Acc loop running and get it back
    // after a pause or a lost focus.
    auto throttling = [race](SimGame& game) {
        race(game);
        game.run("key down Up\ntick 1\n");
    };
    auto paused = [throttling](SimGame& game) {
        throttling(game);
        game.run("click Interfata.pauseBtn\n");
    };
    auto script = [](const char* s) { return [s](SimGame& game) { game.run(s); }; };
    const Lines click = {"play ButtonS 0 0 0.4"};
    // A row lists the requests in order and in full; an empty list says the event requests
    // nothing. Acc at 1.3 goes with Idle lowered from 0.3 to 0.1, and stopping Acc by releasing
    // the key puts Idle back to 0.3.
    Case cases[] = {
        {"race start", [](SimGame&) {}, [](SimGame& game) { game.game().playGame(2, false); },
         {"play Idle 0 99999 0.3"}},
        {"throttle pressed", race, script("key down Up\ntick 1\n"),
         {"play Acc 0 99999 1.3", "volume Idle 0.1"}},
        {"throttle held", throttling, script("tick 5\n"), {}},
        {"throttle released", throttling, script("key up Up\ntick 1\n"), {"stop Acc", "volume Idle 0.3"}},
        {"countdown runs out", throttling,
         [](SimGame& game) {
             game.shared().raceFlags.levelPass = true;
             game.frames(30);
         },
         // the win screen's teardown stops both loops; the click of no button is heard
         {"stop Idle", "stop Acc"}},
        {"HUD reset", race, script("click Interfata.reset\n"), {"stop Idle", "play Idle 0 99999 0.3"}},
        {"sound switched off", throttling, script("click Interfata.soundBtn\n"), {"stop Music", "stopAll"}},
        {"pause opened", throttling, script("click Interfata.pauseBtn\n"), {"stop Music", "stopAll"}},
        {"pause left", paused, script("click Pauza.restarted\n"),
         {"play ButtonS 0 0 0.4", "play Music 0 0.25", "play Idle 0 99999 0.3", "play Acc 0 99999 1.3",
          "volume Idle 0.1"}},
        {"menu from pause", paused, script("click Pauza.meniu\n"),
         {"play ButtonS 0 0 0.4", "play Music 0 0.25"}},  // the loops were already silenced
        {"focus lost", throttling, script("focus lost\n"), {"stop Music", "stopAll"}},
        {"focus regained", [throttling](SimGame& game) { throttling(game); game.run("focus lost\n"); },
         script("focus gained\n"),
         {"play Music 0 0.25", "play Idle 80 99999 0.3", "play Acc 80 99999 1.3", "volume Idle 0.1"}},
        {"exit popup shown", throttling, script("key down Back\n"), {}},
        {"exit popup dismissed", [throttling](SimGame& game) { throttling(game); game.run("key down Back\n"); },
         script("click ExitPopup.noBtn\n"), click},
        {"exit confirmed", [throttling](SimGame& game) { throttling(game); game.run("key down Back\n"); },
         script("click ExitPopup.yesBtn\n"), {"play ButtonS 0 0 0.4", "stop Music", "stopAll"}},
        {"play again",
         [](SimGame& game) {
             game.game().progress.selectableLevel = 20;
             game.game().playGame(20, false);
             game.shared().raceFlags.levelPass = true;
             game.frames(30);
         },
         script("click Congratulations.playAgain\n"),
         {"play ButtonS 0 0 0.4", "stop Music", "stopAll", "play Music 0 0.25"}},
        {"promotion panel", throttling,
         [](SimGame& game) {
             // The throttle is let go under the open panel and five ticks pass, yet no "stop Acc"
             // comes as in "throttle released". No tick follows the closing within the row.
             game.panel().Open();
             game.run("key up Up\ntick 5\n");
             game.panel().Close();
         },
         {}},
    };
    for (auto& c : cases) {
        SimGame each;
        each.toTitle();
        c.reach(each);
        each.runner->sound().clearLog();
        c.act(each);
        EXPECT_EQ(lines(each), c.expected) << c.event;
    }
}

TEST_F(SoundRules, SoundOffWhileThrottlingSilencesAllAndComesBackAsItWas) {
    race();
    g.run("key down Up\ntick 1\nclick Interfata.soundBtn\ntick 1\n");
    // The throttle flag stays set through the silence, and the second click brings Acc back
    // without a new key press.
    EXPECT_TRUE(g.game().audio.isAcc);
    EXPECT_TRUE(channels().empty());
    EXPECT_EQ(g.shared().race.interfata->child("soundBtn")->currentFrame(), 2);
    clear();
    g.run("click Interfata.soundBtn\n");
    EXPECT_EQ(lines(g),
              (Lines{"play Music 0 0.25", "play Idle 0 99999 0.3", "play Acc 0 99999 1.3", "volume Idle 0.1"}));
    g.run("tick 1\n");
    EXPECT_EQ(g.shared().race.interfata->child("soundBtn")->currentFrame(), 1);
    EXPECT_EQ(channels(), (Lines{"Music 0.25", "Idle 0.1", "Acc 1.3"}));

    // Letting go with the sound off clears the throttle flag and plays nothing.
    g.run("click Interfata.soundBtn\n");
    clear();
    g.run("key up Up\ntick 1\n");
    EXPECT_FALSE(g.game().audio.isAcc);
    g.run("key down Up\ntick 3\n");
    EXPECT_FALSE(g.game().audio.isAcc);  // no throttle loop is flagged while sound is off
    // rfind from position 0 can only match at the start, so it gives 0 just for a line that begins
    // with "play"; other requests may still be there.
    for (const std::string& line : lines(g)) EXPECT_NE(line.rfind("play", 0), 0u) << line;
    EXPECT_TRUE(channels().empty());
}

TEST_F(SoundRules, ARaceStartedSilentHasAFlaggedIdleLoop) {
    g.run("click TitleScreen.playTitle\nclick Instructions.playInstr\n");
    g.shared().soundOn = false;
    g.game().stopMusic();
    clear();
    g.run("click SelectLevel.playSelectLvl\ntick 2\n");
    EXPECT_TRUE(g.game().audio.idleSndIsPlaying);
    EXPECT_TRUE(lines(g).empty());  // not even the click
    EXPECT_EQ(g.shared().race.interfata->child("soundBtn")->currentFrame(), 2);
    g.run("click Interfata.soundBtn\n");
    // The flag set in silence is matched by a real Idle loop now; Acc stays out because Up was
    // never pressed.
    EXPECT_EQ(lines(g), (Lines{"play Music 0 0.25", "play Idle 0 99999 0.3"}));
    EXPECT_TRUE(g.shared().soundOn);
}

TEST_F(SoundRules, MusicResumesWhereItStoppedAndLoopsFromItsStart) {
    const double length = g.runner->sound().durationMs("Music");
    // The music is stopped between 30000 and 30200 ms in, so it must be longer than that or it
    // would have looped first.
    ASSERT_GT(length, 31000);
    g.run("wait 30000\nfocus lost\nwait 5000\n");
    // Read after the 5000 ms spent without focus, so the bounds below also show that time away
    // does not count.
    const double stoppedAt = g.game().audio.pauseMusicPosition;
    EXPECT_GE(stoppedAt, 30000);
    EXPECT_LT(stoppedAt, 30200);  // the title came up a few frames before the wait
    clear();
    g.run("focus gained\n");
    ASSERT_EQ(g.runner->sound().log().size(), 1u);
    EXPECT_EQ(g.runner->sound().log()[0].startMs, stoppedAt);
    // A second play while the music is flagged as playing changes nothing.
    g.game().playMusic();
    EXPECT_EQ(g.runner->sound().log().size(), 1u);

    clear();
    // Only the part after stoppedAt is left to play. Rounding up and adding a frame puts the end
    // surely behind, yet far too early for a second loop.
    g.frames(static_cast<int>(std::ceil((length - stoppedAt) / HeadlessHost::FRAME_MS)) + 1);
    EXPECT_EQ(lines(g), (Lines{"complete Music", "play Music 0 0.25"}));
    EXPECT_EQ(g.runner->sound().log()[1].startMs, 0);
    EXPECT_TRUE(g.game().audio.soundisplaying);
    EXPECT_EQ(g.game().audio.pauseMusicPosition, stoppedAt);  // only stopping moves it
    EXPECT_EQ(channels(), Lines{"Music 0.25"});
    // The new channel loops again when it ends in turn.
    clear();
    g.frames(static_cast<int>(std::ceil(length / HeadlessHost::FRAME_MS)) + 1);
    EXPECT_EQ(lines(g), (Lines{"complete Music", "play Music 0 0.25"}));
}

TEST_F(SoundRules, AfterACrashTheThrottleLoopFollowsTheKeyUntilTheCountdownEnds) {
    race();
    // Set by hand in place of a crash. Five frames are well short of the 30 that the table allows
    // for the countdown, so the key presses below fall inside it.
    g.shared().raceFlags.gameOver = true;
    g.frames(5);
    clear();
    g.run("key down Up\ntick 1\n");
    EXPECT_EQ(lines(g), (Lines{"play Acc 0 99999 1.3", "volume Idle 0.1"}));
    clear();
    g.run("key up Up\ntick 1\n");
    EXPECT_EQ(lines(g), (Lines{"stop Acc", "volume Idle 0.3"}));
}

TEST_F(SoundRules, AFreezeThatKeepsTheSoundLeavesTheThrottleLoopAsItWas) {
    race();
    g.run("key down Back\n");
    clear();
    g.run("key down Up\ntick 5\n");
    EXPECT_TRUE(lines(g).empty());
    EXPECT_EQ(channels(), (Lines{"Music 0.25", "Idle 0.3"}));
    g.run("click ExitPopup.noBtn\n");
    clear();
    // Up went down during the freeze and is still held, so the first tick after it starts the
    // throttle loop as a fresh press would.
    g.run("tick 1\n");
    EXPECT_EQ(lines(g), (Lines{"play Acc 0 99999 1.3", "volume Idle 0.1"}));
}

TEST_F(SoundRules, TheClickBeforeAStopAllIsCutAtOnce) {
    race();
    g.run("key down Back\nclick ExitPopup.yesBtn\n");
    // The yes button's click is requested before stopAll, as "exit confirmed" lists, so it is
    // silenced with the rest.
    EXPECT_TRUE(channels().empty());
}

}  // namespace
}  // namespace fw
