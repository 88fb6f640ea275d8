// The window's side of text entry: SDL's text input events and the few keys that edit a line.

#include "platform/sdl/SdlHost.h"

#include <utility>

namespace fw {

void SdlHost::startTextEntry(const std::string&, int) {
    m_typing = true;
    SDL_StartTextInput();
}

void SdlHost::stopTextEntry() {
    m_typing = false;
    dropTyped();
    SDL_StopTextInput();
}

bool SdlHost::handleTyping(const SDL_Event& e, Stage& stage) {
    if (e.type == SDL_TEXTINPUT) {
        stage.dispatchTextEntry({TextEntryEvent::Kind::Insert, e.text.text});
        return true;
    }
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
    const SDL_Keycode k = e.key.keysym.sym;
    const bool edits = k == SDLK_BACKSPACE || k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE;
    // Letters and space arrive as text too: as keys they would also steer or pause the game.
    const bool types = k == SDLK_SPACE || (k >= SDLK_a && k <= SDLK_z);
    const bool fullScreenSwitch = (e.key.keysym.mod & KMOD_ALT) != 0;
    if ((!edits && !types) || fullScreenSwitch) return false;
    if (e.type == SDL_KEYUP || !edits) return true;
    TextEntryEvent typed;
    switch (k) {
        case SDLK_BACKSPACE: typed.kind = TextEntryEvent::Kind::Backspace; break;
        case SDLK_ESCAPE: typed.kind = TextEntryEvent::Kind::Cancel; break;
        default: typed.kind = TextEntryEvent::Kind::Submit; break;
    }
    stage.dispatchTextEntry(std::move(typed));
    return true;
}

void SdlHost::deliverTyped(Stage& stage) {
    // A handler may stop text entry, which drops the rest: walk a list of our own.
    std::vector<TextEntryEvent> typed = std::exchange(m_typed, {});
    const std::uint64_t round = m_typedRound;
    for (TextEntryEvent& event : typed) {
        if (m_typedRound != round) break;
        stage.dispatchTextEntry(std::move(event));
    }
}

}  // namespace fw
