/*
 * Turns SDL's controller events into PadEvent records and hands them to the stage. The map of open
 * controllers links the steps: an added device is stored there under its instance id, and button,
 * axis and removal reports reach the stage only while their id is in it. Each stored handle stands
 * for one SDL open, given back on removal or in the destructor. Buttons and axes without a
 * PadButton or PadAxis counterpart are swallowed.
 */
#include "platform/sdl/SdlPads.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace fw {

namespace {

std::optional<PadButton> buttonOf(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DPadRight;
        default: return std::nullopt;  // paddles, touchpads, the misc button
    }
}

std::optional<PadAxis> axisOf(Uint8 a) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX: return PadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY: return PadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::RightTrigger;
        default: return std::nullopt;
    }
}

}  // namespace

// Dividing by 32767 makes full positive travel exactly 1; the one extra negative step, -32768,
// would give about -1.00003, so it is clamped to -1.
double padAxisValue(Sint16 raw) { return std::clamp(raw / 32767.0, -1.0, 1.0); }

SdlPads::SdlPads() {
    // SDL counts subsystem starts, so the result is kept: the destructor may quit only what this
    // start really began.
    m_started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!m_started) std::fprintf(stderr, "frostwheel: no game controller support: %s\n", SDL_GetError());
}

SdlPads::~SdlPads() {
    // Handles are closed while the subsystem that owns them is still running.
    for (auto& [id, pad] : m_open) SDL_GameControllerClose(pad);
    if (m_started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// True means the event was one of the controller kinds handled here, even if it was dropped and
// the stage saw nothing.
bool SdlPads::handle(const SDL_Event& e, Stage& stage) {
    PadEvent out;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index here; every later event names the instance id.
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (!pad) {
                std::fprintf(stderr, "frostwheel: cannot open game controller %d: %s\n", e.cdevice.which,
                             SDL_GetError());
                return true;
            }
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (m_open.count(id)) {
                SDL_GameControllerClose(pad);  // opened already: SDL counts opens
                return true;
            }
            m_open[id] = pad;
            out.kind = PadEvent::Kind::Added;
            out.pad = id;
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = m_open.find(e.cdevice.which);
            // A controller that failed to open was never announced, so its removal is not either.
            if (it == m_open.end()) return true;
            SDL_GameControllerClose(it->second);
            m_open.erase(it);
            out.kind = PadEvent::Kind::Removed;
            out.pad = e.cdevice.which;
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto b = buttonOf(e.cbutton.button);
            // This check also guards the dereference of b below.
            if (!b || !m_open.count(e.cbutton.which)) return true;
            out.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? PadEvent::Kind::ButtonDown : PadEvent::Kind::ButtonUp;
            out.pad = e.cbutton.which;
            out.button = *b;
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto a = axisOf(e.caxis.axis);
            if (!a || !m_open.count(e.caxis.which)) return true;
            out.kind = PadEvent::Kind::Axis;
            out.pad = e.caxis.which;
            out.axis = *a;
            out.value = padAxisValue(e.caxis.value);
            // Triggers have no negative side: a raw -16384 becomes about -0.5 and then 0, while a
            // stick keeps its sign.
            if (*a == PadAxis::LeftTrigger || *a == PadAxis::RightTrigger) out.value = std::max(0.0, out.value);
            break;
        }
        default: return false;
    }
    // Only cases that filled in the whole event break out to here; the dropped ones have returned
    // already.
    stage.dispatchPad(out);
    return true;
}

}  // namespace fw
