// The runner's script commands: which lines each takes, and what a script is told of one that
// fits no command.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

TEST(SimCommands, ALineThatFitsNoCommandIsRefusedNamingTheCommand) {
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"tick", "bad arguments for 'tick': 'tick'"},
        {"tick 1 2", "bad arguments for 'tick': 'tick 1 2'"},
        {"wait", "bad arguments for 'wait': 'wait'"},
        {"key left Up", "bad arguments for 'key': 'key left Up'"},
        {"key down", "bad arguments for 'key': 'key down'"},
        {"click", "bad arguments for 'click': 'click'"},
        {"click 1 2 3", "bad arguments for 'click': 'click 1 2 3'"},
        {"touch sideways 1 2 3", "bad arguments for 'touch': 'touch sideways 1 2 3'"},
        {"touch down 1", "bad arguments for 'touch': 'touch down 1'"},
        {"swipe", "bad arguments for 'swipe': 'swipe'"},
        {"focus lost now", "bad arguments for 'focus': 'focus lost now'"},
        {"fullscreen on", "bad arguments for 'fullscreen': 'fullscreen on'"},
        {"network", "bad arguments for 'network': 'network'"},
        {"network down", "bad arguments for 'network': 'network down'"},
        {"progress 1", "bad arguments for 'progress': 'progress 1'"},
        {"start", "bad arguments for 'start': 'start'"},
        {"settle 5", "bad arguments for 'settle': 'settle 5'"},
        {"ad", "bad arguments for 'ad': 'ad'"},
        {"ad received now", "bad arguments for 'ad': 'received now'"},
        {"ad ready maybe", "bad arguments for 'ad': 'ready maybe'"},
        {"pad", "bad arguments for 'pad': 'pad'"},
        // The line is quoted as written, up to its comment.
        {"  dump now  # why", "bad arguments for 'dump': '  dump now  '"},
        {"shot", "bad arguments for 'shot': 'shot'"},
        {"jump", "unknown command 'jump'"},
        {"Tick 1", "unknown command 'Tick'"},
        {"help", "unknown command 'help'"},
        {"   # a comment alone", ""},
        // Two words or more after an ad event are let pass (its usage line says so).
        {"ad received two more", ""},
    };
    SimGame g;
    g.run("tick 210\n");
    for (const Case& c : cases) {
        std::ostringstream out;
        EXPECT_EQ(g.runner->command(c.line, out), c.says) << c.line;
    }
    g.run("key down Back\nclick ExitPopup.yesBtn\n");
    ASSERT_TRUE(g.runner->host().quitRequested());
    for (const Case& c : {Case{"tick 1", "the game has ended; 'tick' cannot run"},
                          Case{"jump", "the game has ended; 'jump' cannot run"}}) {
        std::ostringstream out;
        EXPECT_EQ(g.runner->command(c.line, out), c.says) << c.line;
    }
}

}  // namespace
}  // namespace fw
