#pragma once
// The camera's request to move the level: the distances by which the container is to move.

#include <string>

namespace fw {

struct ViewportScroll {
    static constexpr const char* ON_SCROLL = "on_scroll";
    std::string type = ON_SCROLL;
    bool bubbles = false;
    int x = 0;
    int y = 0;
    ViewportScroll clone() const { return *this; }
};

}  // namespace fw
