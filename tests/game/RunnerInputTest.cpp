// Numbers from outside the game, held to their bounds: `frostwheel-sim`'s command line, the
// numbers of script commands, and whatever screen size a host reports at start-up.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "code/Main.h"
#include "tests/game/SimFixture.h"
#include "tests/game/SimProcess.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using testing::runSim;
using testing::SimGame;
using testing::SimRun;

// The refused option is 100002 bytes, two dashes and 100000 x's; the first 60 bytes are quoted, so
// the dashes leave room for 58 x's before the dots and the full length. The text is a named
// constant because the table below keeps only a `const char*` to it: the `c_str()` of a temporary
// would dangle by the time the cases run.
const std::string LONG_OPTION_SAID = "unknown option '--" + std::string(58, 'x') + "... (100002 bytes)'";

// Each row starts the real program once and reads its exit code and both captured streams. The
// refusal has to come on the first line of stderr, with the usage straight after it.
TEST(RunnerInput, ABadCommandLineExitsWithTwoSayingWhatWasWrongThenTheUsage) {
    // `says` is only the beginning of what follows "frostwheel-sim: ", so one row for an option
    // can carry the whole wording and its neighbours a shorter part. The numbers sit just past
    // each bound: 16385 for a side, 18446744073709551616 (2^64) for the seed, 601 for the timeout.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--screen", "5000000x1"}, "--screen takes WxH, W and H whole numbers 1..16384"},
        {{"--screen", "99999999999x1"}, "--screen takes WxH"},
        {{"--screen", "1x99999999999999999999999"}, "--screen takes WxH"},
        {{"--screen", "16385x720"}, "--screen takes WxH"},
        {{"--screen", "0x720"}, "--screen takes WxH"},
        {{"--screen", "1280x720junk"}, "--screen takes WxH"},
        {{"--screen", "+1280x+720"}, "--screen takes WxH"},
        {{"--screen", "-1280x720"}, "--screen takes WxH"},
        {{"--screen", " 1280x720"}, "--screen takes WxH"},
        {{"--screen", "1280x"}, "--screen takes WxH"},
        {{"--screen", "1280"}, "--screen takes WxH"},
        {{"--screen", "1280x720x2"}, "--screen takes WxH"},
        {{"--screen"}, "--screen needs a value"},
        {{"--seed", "garbage"}, "--seed takes a whole number 0..18446744073709551615; got 'garbage'"},
        {{"--seed", "18446744073709551616"}, "--seed takes a whole number"},
        {{"--seed", "-1"}, "--seed takes a whole number"},
        {{"--seed", "+7"}, "--seed takes a whole number"},
        {{"--seed", "12abc"}, "--seed takes a whole number"},
        {{"--seed", ""}, "--seed takes a whole number"},
        {{"--data", ""}, "--data takes a folder; an empty name is none"},
        {{"--data"}, "--data needs a value"},
        {{"--net-timeout", "0"}, "--net-timeout takes seconds, above 0 and at most 600"},
        {{"--net-timeout", "601"}, "--net-timeout takes seconds"},
        {{"--net-timeout", "nan"}, "--net-timeout takes seconds"},
        {{"--net-timeout", "5s"}, "--net-timeout takes seconds"},
        {{"--net-timeout", "0x10"}, "--net-timeout takes seconds"},
        {{"--net-timeout", "1e2"}, "--net-timeout takes seconds"},
        {{"--net-timeout", "+5"}, "--net-timeout takes seconds"},
        {{"--net-timeout", "2."}, "--net-timeout takes seconds"},
        {{"--levels", "extra"}, "--levels stands alone"},
        {{"--help", "extra"}, "--help stands alone"},
        {{"script.txt", "-h"}, "-h stands alone"},
        {{"--feed", "ftp://example.com"}, "--feed takes an http or https address"},
        {{"--device", "windows"}, "--device takes android or ios"},
        {{"--ads", "maybe"}, "--ads takes supported or unsupported"},
        {{"--speed", "2"}, "unknown option '--speed'"},
        // An argument is quoted up to a readable length (the kernel takes one of 128 KiB at most).
        {{"--" + std::string(100000, 'x')}, LONG_OPTION_SAID.c_str()},
        {{"one.txt", "two.txt"}, "one SCRIPT at most; 'two.txt' is a second"},
    };
    // All cases share this one folder, so the check after the loop covers every run at once.
    const fs::path dir = testing::freshDataDir();
    for (const Case& c : cases) {
        std::string shown;
        // The quotes keep an empty argument or a leading space visible in a failure message:
        // `--seed` with "" shows as '--seed' ''.
        for (const std::string& a : c.args) shown += "'" + a + "' ";
        SimRun run = runSim(c.args, dir);
        EXPECT_EQ(run.exitCode, 2) << shown;
        // With no newline in the output, `find` gives npos and `first` is all of it; the usage
        // check below then fails, as nothing is left to search.
        const std::string first = run.err.substr(0, run.err.find('\n'));
        // `rfind(text, 0)` can match at position 0 only, so a result of 0 means "starts with".
        EXPECT_EQ(first.rfind(std::string("frostwheel-sim: ") + c.says, 0), 0u) << shown << "\n" << run.err;
        // The search starts at the newline that ends the first line. If that line has 40
        // characters, the newline is at 40 and the usage must begin at 41, with nothing between
        // them.
        EXPECT_EQ(run.err.find("usage: frostwheel-sim", first.size()), first.size() + 1) << shown << "\n" << run.err;
        EXPECT_EQ(run.out, "") << shown;
    }
    // Nothing ran, so nothing was written where a run was started.
    for (auto& f : fs::directory_iterator(dir))
        EXPECT_TRUE(f.path().filename() == "stdout.txt" || f.path().filename() == "stderr.txt") << f.path();
}

// On Linux a folder can be opened for reading and fails only when it is read, so a successful open
// is not enough to tell a script from a folder. Both cases must end with the same message. It is
// compared whole, which also shows that no usage follows it, unlike after a bad option.
TEST(RunnerInput, AScriptThatIsAFolderIsRefusedAsAMissingOneIs) {
    const fs::path dir = testing::freshDataDir();
    fs::create_directories(dir / "scripts");
    for (const fs::path& script : {dir / "scripts", dir / "missing.txt"}) {
        SimRun run = runSim({"--data", (dir / "data").string(), script.string()}, dir);
        EXPECT_EQ(run.exitCode, 2) << script;
        EXPECT_EQ(run.err, "frostwheel-sim: cannot read " + script.string() + "\n") << script;
    }
}

// The upper bounds are tried from the accepting side: a side of 16384 and a seed of 2^64 - 1. The
// run has to exit with 0, keep stderr empty and still show the title in its dump.
TEST(RunnerInput, TheLargestScreenAndSeedTheCommandLineTakesStillRunToTheTitle) {
    const fs::path dir = testing::freshDataDir();
    // The stream is a temporary, closed and flushed at the end of this statement, so the script is
    // complete on disk before the child process reads it.
    std::ofstream(dir / "script.txt") << "tick 210\ndump\n";
    SimRun run = runSim({"--screen", "16384x1", "--seed", "18446744073709551615", "--data", (dir / "data").string(),
                         "--net-timeout", "0.5", (dir / "script.txt").string()},
                        dir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // 525 * 16384 / 1 = 8601600. The quoted name, the colon and the comma are part of the search
    // text, so a longer number that merely starts with these digits does not match; the same holds
    // for the height of 1 below.
    EXPECT_NE(run.out.find("\"STAGEWIDTHScale\":8601600,"), std::string::npos) << run.out.substr(0, 400);
    EXPECT_NE(run.out.find("\"STAGEHEIGHTScale\":1,"), std::string::npos) << run.out.substr(0, 400);
    EXPECT_NE(run.out.find("\"TitleScreen\""), std::string::npos);
}

// The values fail in different ways: not a number, a fraction where a whole number is needed,
// infinite, or just outside the range, such as 10000001 frames or level 21. Exponents are not
// refused as such: 1e9 is too many frames, while the next test has 1e1 taken as ten.
TEST(RunnerInput, AScriptNumberOutOfBoundsStopsTheScriptAtItsLineAndRunsNothing) {
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"tick 1e19", "tick takes a whole number of frames 0..10000000; got '1e19'"},
        {"tick 1e9", "tick takes a whole number of frames 0..10000000; got '1e9'"},
        {"tick 10000001", "tick takes a whole number of frames 0..10000000"},
        {"tick 2.5", "tick takes a whole number of frames 0..10000000"},
        {"tick -1", "tick takes a whole number of frames 0..10000000"},
        {"tick 0x10", "tick takes a whole number of frames 0..10000000"},
        {"tick inf", "tick takes a whole number of frames 0..10000000"},
        {"tick nan", "tick takes a whole number of frames 0..10000000"},
        {"tick 12abc", "tick takes a whole number of frames 0..10000000"},
        {"wait 333333334", "wait takes milliseconds 0..333333333 (ten million frames); got '333333334'"},
        {"wait 1e300", "wait takes milliseconds 0..333333333 (ten million frames)"},
        {"wait -1", "wait takes milliseconds 0..333333333 (ten million frames)"},
        {"wait infinity", "wait takes milliseconds 0..333333333 (ten million frames)"},
        {"click 1e6 5", "click takes X Y, each -100000..100000, or a PATH; got '1e6'"},
        {"click 5 -100001", "click takes X Y, each -100000..100000, or a PATH; got '-100001'"},
        {"click 5 nan", "click takes X Y, each -100000..100000, or a PATH; got 'nan'"},
        {"click 10", "click takes X Y, two numbers, or a PATH; got one number '10'"},
        {"touch down 3 -2.5", "touch takes ID X Y, two numbers after the id, or ID PATH; got one number '-2.5'"},
        {"touch down 0.5 10 10", "touch ids are whole numbers other than 0, -2147483648..2147483647; got '0.5'"},
        {"touch down 0 10 10", "touch ids are whole numbers other than 0"},
        {"touch up -0 10 10", "touch ids are whole numbers other than 0"},
        {"touch down 2147483648 10 10", "touch ids are whole numbers other than 0"},
        {"touch down -2147483649 10 10", "touch ids are whole numbers other than 0"},
        {"touch down 1e300 TitleScreen.playTitle", "touch ids are whole numbers other than 0"},
        {"touch down 1 1e9 0", "touch takes ID X Y, X and Y each -100000..100000, or ID PATH; got '1e9'"},
        {"touch up 1 0 -inf", "touch takes ID X Y, X and Y each -100000..100000, or ID PATH; got '-inf'"},
        {"progress -1 100", "progress takes LOADED TOTAL, each 0..1000000000000 (bytes); got '-1'"},
        {"progress 1 inf", "progress takes LOADED TOTAL, each 0..1000000000000 (bytes); got 'inf'"},
        {"progress 1 1e13", "progress takes LOADED TOTAL, each 0..1000000000000 (bytes)"},
        {"progress nan 1", "progress takes LOADED TOTAL, each 0..1000000000000 (bytes)"},
        {"start 0", "start takes a level, a whole number 1..20; got '0'"},
        {"start 21", "start takes a level, a whole number 1..20"},
        {"start 1.5", "start takes a level, a whole number 1..20"},
        {"start 1e300", "start takes a level, a whole number 1..20"},
    };
    // One game serves all rows, which works because a refused line must change nothing. The frame
    // count taken here, after the start-up ticks, is therefore the right one to compare with after
    // every row.
    SimGame g;
    g.run("tick 210\n");
    const long frames = g.runner->frames();
    for (const Case& c : cases) {
        std::istringstream script(std::string("# the bad line, then one that would run\n") + c.line + "\ntick 1\n");
        std::ostringstream out;
        const std::string error = g.runner->run(script, out);
        EXPECT_EQ(error.rfind(std::string("line 2: ") + c.says, 0), 0u) << c.line << ": " << error;
        EXPECT_EQ(g.runner->frames(), frames) << c.line;
    }
    // Checked once after all rows: none of the refused `start` lines may have begun a race.
    EXPECT_FALSE(g.game().raceRunning());
}

// The counterpart of the test above: the same limits, now from the inside, in both directions
// where a range has two ends.
TEST(RunnerInput, NumbersAtTheirBoundsAreTaken) {
    SimGame g;
    // `tick 0` and `wait 0` add no frames. `tick 1e1` adds 10, and `wait 1e2` adds 3, as 100 ms at
    // 30 frames a second is three frames.
    g.run("progress 0 0\nprogress 1000000000000 1000000000000\ntick 0\nwait 0\ntick 1e1\nwait 1e2\n");
    EXPECT_EQ(g.runner->frames(), 10 + 3);
    // The ids are the ends of a 32-bit int and the coordinates the ends of their range. `start 20`
    // comes last on purpose: a refused line stops a script, so a race running on level 20 shows
    // that the lines before it were taken.
    g.run("tick 210\n"
          "touch down -2147483648 -100000 100000\ntouch up -2147483648 -100000 100000\n"
          "touch down 2147483647 100000 -100000\ntouch up 2147483647 TitleScreen.playTitle\n"
          "click 100000 -100000\nclick -1e5 1e5\nstart 20\ntick 2\n");
    EXPECT_TRUE(g.game().raceRunning());
    EXPECT_EQ(g.shared().currentLevel, 20);
}

TEST(RunnerInput, AnyScreenSizeAHostReportsScalesToAStageTheGameCanRunOn) {
    // The widest screen the runner takes gives 525 * 16384; nothing a host reports scales so wide
    // that the camera's sums on these values could leave int.
    constexpr int WIDEST_RUNNER = 525 * 16384;
    // The width is 525 times the longer side over the shorter, whichever way the screen is turned:
    // 16384x1 and 1x16384 both give 8601600, a square 525. For 5000000x1 that would be 2625000000,
    // more than an int holds, so such rows accept a range up to INT_MAX / 16 instead of one exact
    // width.
    struct Case {
        ScreenSize screen;
        int minWidth, maxWidth;
    } cases[] = {
        {{16384, 1}, WIDEST_RUNNER, WIDEST_RUNNER},
        {{1, 16384}, WIDEST_RUNNER, WIDEST_RUNNER},
        {{5000000, 1}, WIDEST_RUNNER, INT_MAX / 16},
        {{INT_MAX, 1}, WIDEST_RUNNER, INT_MAX / 16},
        {{1, INT_MAX}, WIDEST_RUNNER, INT_MAX / 16},
        {{INT_MAX, INT_MAX}, 525, 525},  // square
        {{0, 0}, 700, 700},              // no size at all: the design stage's
        {{1280, 0}, 700, 700},
        {{-1280, 720}, 700, 700},
        {{INT_MIN, INT_MIN}, 700, 700},
    };
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height);
        // A new game for each row, since the size is handed over when the game is made.
        SimGame g(c.screen);
        const RunConfig& s = g.shared().run;
        // Infinity would pass `>= 1` on its own, hence the separate test for a finite ratio.
        EXPECT_TRUE(std::isfinite(s.rescaleRatio) && s.rescaleRatio >= 1) << size << ": " << s.rescaleRatio;
        EXPECT_GE(s.STAGEWIDTHScale, c.minWidth) << size;
        EXPECT_LE(s.STAGEWIDTHScale, c.maxWidth) << size;
        EXPECT_GE(s.STAGEHEIGHTScale, 1) << size;
        // The design stage sits centred in the scaled width.
        EXPECT_NEAR(s.STAGEOFFSETTO0, (700 - s.STAGEWIDTHScale) / 2.0, 0.5) << size;
        // Good numbers at start-up are not enough; thirty ticks of a race make the game work with
        // them on this stage.
        g.run("tick 210\nstart 1\ntick 30\n");
        EXPECT_TRUE(g.game().raceRunning()) << size;
    }
}

}  // namespace
}  // namespace fw
