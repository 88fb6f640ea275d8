#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Geometry.h"

namespace fw {

class Clip;

enum class Key { None, Up, Down, Left, Right, Space, Control, Back, Letter, Other };

struct KeyEvent {
    Key key = Key::None;
    char letter = 0;  ///< 'A'..'Z' for Key::Letter
    bool defaultPrevented = false;   ///< the platform's own action for the key is cancelled
    bool propagationStopped = false; ///< no further handler sees the event
    void preventDefault() { defaultPrevented = true; }
    void stopPropagation() { propagationStopped = true; }
};

/// One touch point. Ids are never 0, so 0 can mean "no touch".
struct TouchEvent {
    std::int64_t id = 1;
    Point stage;  ///< design-stage coordinates (x below 0 or above 700 on wide screens)
};

struct SwipeEvent {
    int offsetX = 0;  ///< +1 rightwards, -1 leftwards, 0 vertical
    int offsetY = 0;
};

/// A game controller's buttons, named by where they sit on the usual layout (A the lowest face
/// button, B the right one).
enum class PadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight
};
/// A game controller's axes: sticks from -1 to 1 (right and down positive), triggers 0 to 1.
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };

/// One report of a game controller: it was connected or disconnected, a button went down or up,
/// or an axis moved to `value`.
struct PadEvent {
    enum class Kind { Added, Removed, ButtonDown, ButtonUp, Axis };
    Kind kind = Kind::Added;
    int pad = 0;  ///< which controller; the same number from its connection to its removal
    PadButton button = PadButton::A;
    PadAxis axis = PadAxis::LeftX;
    double value = 0;
};

/// What the player typed while the game asked for text (Host::startTextEntry).
struct TextEntryEvent {
    enum class Kind { Insert, Backspace, Replace, Submit, Cancel };
    Kind kind = Kind::Insert;
    std::string text;  ///< UTF-8: the text to insert, or the whole text for Replace
};

struct ClickEvent {
    Clip* target = nullptr;         ///< the deepest clip that takes clicks under the pointer
    Clip* currentTarget = nullptr;  ///< the clip whose handler is running
    Point stage;
};

}  // namespace fw
