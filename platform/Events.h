#pragma once
#include <cstdint>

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

struct ClickEvent {
    Clip* target = nullptr;         ///< the deepest clip that takes clicks under the pointer
    Clip* currentTarget = nullptr;  ///< the clip whose handler is running
    Point stage;
};

}  // namespace fw
