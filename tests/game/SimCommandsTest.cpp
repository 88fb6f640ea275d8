// The runner's script commands: which lines each takes, and what a script is told of one that
// fits no command.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

/// The forms a usage line shows, " | " between two; a note in brackets may close the line.
std::vector<std::string> formsOf(const std::string& usage) {
    // The note is cut off first so that it does not end up in the last form; without one, `find`
    // gives npos and the whole line is kept.
    const std::string forms = usage.substr(0, usage.find(" ("));
    std::vector<std::string> out;
    std::size_t from = 0;
    // Only a bar with spaces around it parts two forms; a bare one, as in "a|b", stays for
    // `linesOf`. Stepping on by 3 skips the separator: "X Y | PATH (note)" gives "X Y" and "PATH".
    for (std::size_t bar; (bar = forms.find(" | ", from)) != std::string::npos; from = bar + 3)
        out.push_back(forms.substr(from, bar - from));
    // The last form has no bar after it. An empty usage comes through here as one empty form,
    // which stands for the command's name alone.
    out.push_back(forms.substr(from));
    return out;
}

/// Every line one form of a usage line stands for: a word written "a|b" taken as a and as b.
std::vector<std::string> linesOf(const std::string& name, const std::string& form) {
    // Starts from the bare name and multiplies with each word: name "cmd" and form "a|b X" give
    // "cmd a", "cmd b", then "cmd a X", "cmd b X". Two words of two choices each would give four
    // lines.
    std::vector<std::string> lines{name};
    std::istringstream words(form);
    for (std::string word; words >> word;) {
        std::vector<std::string> longer;
        for (const std::string& line : lines) {
            std::istringstream choices(word);
            for (std::string choice; std::getline(choices, choice, '|');) longer.push_back(line + " " + choice);
        }
        // Replaced only once the word is done, because the loop above is still walking over
        // `lines`.
        lines = longer;
    }
    return lines;
}

// The messages are compared whole, not by their beginning, so the quoted part counts too: it is
// the line as written for most commands, but only the arguments for `ad`.
TEST(SimCommands, ALineThatFitsNoCommandIsRefusedNamingTheCommand) {
    // An empty `says` means that the line is accepted, as for a lone comment. In the long rows, 60
    // characters are kept and the full size follows: 1 << 20 is the 1048576 bytes named there.
    struct Case {
        std::string line;
        std::string says;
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
        {"ad received two more", "bad arguments for 'ad': 'received two more'"},
        // What the runner quotes of a line is cut to a readable length.
        {std::string(1 << 20, 'z'), "unknown command '" + std::string(60, 'z') + "... (1048576 bytes)'"},
        {"tick " + std::string(100, '9'), "tick takes a whole number of frames 0..10000000; got '" + std::string(60, '9') +
                                              "... (100 bytes)'"},
        {"ad ready on twice", "bad arguments for 'ad': 'ready on twice'"},
    };
    SimGame g;
    g.run("tick 210\n");
    // Lines go straight to `command`, not through a script, so the messages carry no "line N: " in
    // front.
    for (const Case& c : cases) {
        std::ostringstream out;
        EXPECT_EQ(g.runner->command(c.line, out), c.says) << c.line;
    }
    // Ends the game the way a player does, with the Back key and then yes in the popup. The cases
    // after it make sense only once quitting was requested, hence the ASSERT.
    g.run("key down Back\nclick ExitPopup.yesBtn\n");
    ASSERT_TRUE(g.runner->host().quitRequested());
    // "jump" was an unknown command above; now it gets the same answer as `tick`, so the ended
    // game is checked before the name is looked up.
    for (const Case& c : {Case{"tick 1", "the game has ended; 'tick' cannot run"},
                          Case{"jump", "the game has ended; 'jump' cannot run"}}) {
        std::ostringstream out;
        EXPECT_EQ(g.runner->command(c.line, out), c.says) << c.line;
    }
}

TEST(SimCommands, TheUsageNamesEachCommandOnceAndEveryFormItShowsIsTaken) {
    std::vector<std::string> usageLines;
    std::istringstream usage(SimRunner::usage());
    for (std::string line; std::getline(usage, line);) usageLines.push_back(line);
    // Equal counts, together with each name being found exactly once below, leave no usage line
    // over that belongs to no command.
    ASSERT_EQ(usageLines.size(), SimRunner::commands().size()) << SimRunner::usage();

    SimGame g;
    g.run("tick 210\n");
    for (const SimCommand& c : SimRunner::commands()) {
        int named = 0;
        // Adds 1 for each line whose first word is the name; a line without a space is compared
        // whole.
        for (const std::string& line : usageLines) named += line.substr(0, line.find(' ')) == c.name;
        EXPECT_EQ(named, 1) << c.name << " in\n" << SimRunner::usage();
        for (const std::string& form : formsOf(c.usage))
            for (const std::string& line : linesOf(c.name, form)) {
                std::ostringstream out;
                const std::string said = g.runner->command(line, out);
                // The words of a form are sent as the usage writes them, so a placeholder may
                // still draw a complaint about its value. That counts as taken: just the two
                // answers that mean the line's shape or name was not recognised fail here.
                EXPECT_NE(said.rfind("bad arguments for", 0), 0u) << line << ": " << said;
                EXPECT_NE(said.rfind("unknown command", 0), 0u) << line << ": " << said;
            }
    }
}

}  // namespace
}  // namespace fw
