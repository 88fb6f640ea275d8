// The window's keyboard while the game asks for text: typed text, Backspace, Return and Escape
// reach the stage's text entry and none of the key handlers; without text entry, keys are keys.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/Tween.h"
#include "platform/display/Stage.h"
#include "platform/sdl/SdlHost.h"

namespace fw {
namespace {

using Kind = TextEntryEvent::Kind;

// SDL copies the event into its queue, so the local may go out of scope; nothing reacts until a
// later `pass()`.
void pushKey(SDL_Keycode key, Uint32 type = SDL_KEYDOWN, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void pushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copying one byte less than the array holds leaves the last zero of the cleared event as
    // terminator; longer text is cut.
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

struct WindowTyping : ::testing::Test {
    SdlHost host{{64, 48}, std::filesystem::temp_directory_path()};
    Stage stage;
    Tweener tweens;
    std::vector<TextEntryEvent> typed;
    std::vector<Key> keys;
    // The connections come after the stage and the vectors their handlers use, so they are
    // destroyed first.
    ScopedConnection typing = stage.textEntry.connect([this](TextEntryEvent& e) { typed.push_back(e); });
    ScopedConnection keying = stage.keyDown.connect([this](KeyEvent& e) { keys.push_back(e.key); });
    void pass() { host.runFrame(stage, tweens, {}); }
};

TEST_F(WindowTyping, TypingKeysGoToTheTextAndNotToTheGame) {
    EXPECT_EQ(host.textEntry(), TextEntry::Keyboard);
    host.startTextEntry("", 16);
    pushKey(SDLK_a);
    // Three UTF-8 bytes for two characters, expected back as a single Insert.
    pushText("a\xC3\xA9");
    pushKey(SDLK_BACKSPACE);
    pushKey(SDLK_KP_ENTER);
    pushKey(SDLK_RETURN);
    pushKey(SDLK_ESCAPE);
    // The release adds nothing: the expected kinds hold one Cancel, while the two Enter keys give
    // a Submit each.
    pushKey(SDLK_ESCAPE, SDL_KEYUP);
    pushKey(SDLK_UP);
    pass();
    std::vector<Kind> kinds;
    for (const TextEntryEvent& e : typed) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Insert, Kind::Backspace, Kind::Submit, Kind::Submit, Kind::Cancel}));
    EXPECT_EQ(typed.at(0).text, "a\xC3\xA9");
    EXPECT_EQ(keys, std::vector<Key>{Key::Up}) << "a letter typed and Escape are not the game's keys";
    EXPECT_FALSE(host.quitRequested()) << "Escape closed the text, not the game";

    host.stopTextEntry();
    // Only `typed` is emptied; `keys` still holds Up, which is why the last check expects Up
    // before Letter.
    typed.clear();
    pushText("b");
    pushKey(SDLK_b);
    pass();
    EXPECT_TRUE(typed.empty());
    EXPECT_EQ(keys, (std::vector<Key>{Key::Up, Key::Letter}));
}

}  // namespace
}  // namespace fw
