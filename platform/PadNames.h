/*
 * Turns spelled names into enum values by scanning constant tables from the top, one for buttons
 * and one for axes. A button or axis without a row cannot be found by name.
 */
#pragma once
// The names of a game controller's buttons and axes, as scripts and messages write them.

#include <optional>
#include <utility>
#include <string_view>

#include "platform/Events.h"

namespace fw {

// Row order matters only if a spelling is repeated: the first match wins.
inline constexpr std::pair<std::string_view, PadButton> PAD_BUTTON_NAMES[] = {
    {"A", PadButton::A},
    {"B", PadButton::B},
    {"X", PadButton::X},
    {"Y", PadButton::Y},
    {"Back", PadButton::Back},
    {"Guide", PadButton::Guide},
    {"Start", PadButton::Start},
    {"LeftStick", PadButton::LeftStick},
    {"RightStick", PadButton::RightStick},
    {"LeftShoulder", PadButton::LeftShoulder},
    {"RightShoulder", PadButton::RightShoulder},
    {"DPadUp", PadButton::DPadUp},
    {"DPadDown", PadButton::DPadDown},
    {"DPadLeft", PadButton::DPadLeft},
    {"DPadRight", PadButton::DPadRight},
};

inline constexpr std::pair<std::string_view, PadAxis> PAD_AXIS_NAMES[] = {
    {"LeftX", PadAxis::LeftX},
    {"LeftY", PadAxis::LeftY},
    {"RightX", PadAxis::RightX},
    {"RightY", PadAxis::RightY},
    {"LeftTrigger", PadAxis::LeftTrigger},
    {"RightTrigger", PadAxis::RightTrigger},
};

// The match is exact and case-sensitive: "DPadUp" gives PadButton::DPadUp, while "dpadup" or an
// empty name runs past the last row and gives nullopt.
inline std::optional<PadButton> padButtonByName(std::string_view name) {
    for (auto& [n, b] : PAD_BUTTON_NAMES)
        if (n == name) return b;
    return std::nullopt;
}

// Buttons are not searched here, so "LeftStick" gives nullopt although padButtonByName finds it.
inline std::optional<PadAxis> padAxisByName(std::string_view name) {
    for (auto& [n, a] : PAD_AXIS_NAMES)
        if (n == name) return a;
    return std::nullopt;
}

/// Triggers rest at 0 and reach 1; sticks go both ways.
inline bool isTrigger(PadAxis a) { return a == PadAxis::LeftTrigger || a == PadAxis::RightTrigger; }

}  // namespace fw
