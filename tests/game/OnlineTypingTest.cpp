// The runner's typing commands: what reaches the stage while the game asks for text, and the
// errors when it does not or the device has no keyboard.

#include <gtest/gtest.h>

#include <sstream>

#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using Kind = TextEntryEvent::Kind;
using testing::SimGame;

// Runs one runner command and returns its error text, dropping whatever the command prints.
std::string lineError(SimGame& sim, const std::string& line) {
    std::ostringstream out;
    return sim.runner->command(line, out);
}

// Typing is tried before startTextEntry, during it and after stopTextEntry; only the middle
// stretch may produce events.
TEST(OnlineTyping, TypedLinesReachTheStageOnlyWhileTheGameAsks) {
    SimGame sim;
    std::vector<TextEntryEvent> heard;
    Connection c = sim.stage().textEntry.connect([&](TextEntryEvent& e) { heard.push_back(e); });
    EXPECT_EQ(sim.runner->host().textEntry(), TextEntry::Keyboard);
    EXPECT_EQ(lineError(sim, "type Ana"), "the game is not asking for text");
    sim.runner->host().startTextEntry("Bo", 16);
    EXPECT_EQ(sim.runner->host().typingStart(), "Bo");
    EXPECT_EQ(sim.runner->host().typingMax(), 16);
    // The two spaces after "Ana" must arrive as one, while the two bytes of the UTF-8 letter must
    // come through intact.
    sim.run("type Ana  B\xC3\xA9\ntype-backspace\ntype-enter\ntype-cancel\n");
    std::vector<Kind> kinds;
    for (const TextEntryEvent& e : heard) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Insert, Kind::Backspace, Kind::Submit, Kind::Cancel}));
    EXPECT_EQ(heard.at(0).text, "Ana B\xC3\xA9") << "the line's words, one space between two";
    sim.runner->host().stopTextEntry();
    EXPECT_EQ(lineError(sim, "type-enter"), "the game is not asking for text");
    // Still the four events from the accepted lines: neither refused command reached the stage.
    EXPECT_EQ(heard.size(), 4u);
}

TEST(OnlineTyping, WithoutAKeyboardNothingIsTyped) {
    SimGame sim([](SimOptions& o) { o.keyboard = false; });
    EXPECT_EQ(sim.runner->host().textEntry(), TextEntry::None);
    // Text entry is requested here so that the refusal below is about the absent keyboard, not
    // about a game that isn't asking.
    sim.runner->host().startTextEntry("", 16);
    EXPECT_EQ(lineError(sim, "type Ana"), "the device has no keyboard (--no-keyboard)");
    // Malformed lines need only give some error; the wording is left open.
    EXPECT_NE(lineError(sim, "type-enter now"), "") << "takes no words";
    EXPECT_NE(lineError(sim, "type"), "") << "takes some text";
}

}  // namespace
}  // namespace fw
