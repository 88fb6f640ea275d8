#pragma once
// Game controllers through SDL's game-controller API: opened as they are plugged in (those already
// there arrive the same way at start-up), closed as they go, their reports handed to the stage.

#include <SDL.h>

#include <map>

#include "platform/display/Stage.h"

namespace fw {

class SdlPads {
public:
    /// Starts SDL's controller support; without it (no joystick subsystem) no controller ever
    /// reports, and the game plays on with the keyboard and mouse.
    SdlPads();
    ~SdlPads();
    SdlPads(const SdlPads&) = delete;
    SdlPads& operator=(const SdlPads&) = delete;

    /// Delivers a controller's event to the stage; false for events that are not a controller's.
    bool handle(const SDL_Event& e, Stage& stage);
    int connected() const { return static_cast<int>(m_open.size()); }

private:
    bool m_started = false;
    std::map<SDL_JoystickID, SDL_GameController*> m_open;
};

/// A controller axis value (-32768..32767) as the game reads it: -1..1, triggers 0..1.
double padAxisValue(Sint16 raw);

}  // namespace fw
