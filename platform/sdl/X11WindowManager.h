#pragma once
// Whether a window manager looks after the window. Full screen on the desktop is the window
// manager's business; on a bare X server (a virtual one, a kiosk) nobody answers the request.

#include <SDL.h>

namespace fw {

/// False only on X11 with no EWMH window manager running; true on every other system.
bool windowManagerRuns(SDL_Window* window);

}  // namespace fw
