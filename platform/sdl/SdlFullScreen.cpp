// The window's full-screen switch and the focus reports around it (SdlHost's, apart from its loop).
#include <algorithm>
#include <cstdio>

#include "platform/sdl/SdlHost.h"
#include "platform/sdl/X11WindowManager.h"

namespace fw {

void SdlHost::setFullScreen(bool on) {
    if (on == m_fullScreen) return;
    m_focusFilter.switchStarted(nowMs());
    // The desktop's own mode: nothing changes on the display, the window only covers it. The
    // game's frame keeps its size's shape and is drawn scaled into the window, with bars.
    if (on && !m_fullScreen) m_coverDisplay = !windowManagerRuns(m_window);
    if (m_coverDisplay) {
        coverDisplay(on);
    } else if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "frostwheel: cannot switch full screen %s: %s\n", on ? "on" : "off", SDL_GetError());
        return;
    }
    m_fullScreen = on;
    // Some window systems take the focus away while they rearrange the window: ask for it back.
    SDL_RaiseWindow(m_window);
    m_redrawNow = true;
}

void SdlHost::coverDisplay(bool on) {
    if (on) {
        SDL_GetWindowPosition(m_window, &m_windowed.x, &m_windowed.y);
        SDL_GetWindowSize(m_window, &m_windowed.w, &m_windowed.h);
        SDL_Rect screen{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(m_window)), &screen) != 0) return;
        SDL_SetWindowBordered(m_window, SDL_FALSE);
        SDL_SetWindowPosition(m_window, screen.x, screen.y);
        SDL_SetWindowSize(m_window, screen.w, screen.h);
    } else {
        SDL_SetWindowBordered(m_window, SDL_TRUE);
        SDL_SetWindowSize(m_window, m_windowed.w, m_windowed.h);
        SDL_SetWindowPosition(m_window, m_windowed.x, m_windowed.y);
    }
}

bool SdlHost::fullScreenKey(const SDL_KeyboardEvent& key) {
    const SDL_Keycode k = key.keysym.sym;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool isSwitch = k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER));
    if (!isSwitch) return false;
    if (key.repeat) return true;
    setFullScreen(!m_fullScreen);
    if (m_fullScreenListener) m_fullScreenListener(m_fullScreen);
    return true;
}

bool SdlHost::windowActive() const {
    const Uint32 flags = SDL_GetWindowFlags(m_window);
    return (flags & SDL_WINDOW_INPUT_FOCUS) && !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

void SdlHost::deliverFocus(bool active, Stage& stage) {
    auto heard = m_focusFilter.report(active, nowMs());
    if (!heard) return;
    if (*heard) stage.activated.emit();
    else stage.deactivated.emit();
}

void SdlHost::settleFocus(Stage& stage) {
    if (!m_focusFilter.settling()) return;
    auto heard = m_focusFilter.settle(nowMs(), windowActive());
    if (!heard) return;
    if (*heard) stage.activated.emit();
    else stage.deactivated.emit();
}

}  // namespace fw
