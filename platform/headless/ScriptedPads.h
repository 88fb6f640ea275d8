#pragma once
// Game controllers of a scripted run: plugged in and out, their buttons and axes moved by the
// script, each report delivered to the stage as a connected controller's would be.

#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/display/Stage.h"

namespace fw {

class ScriptedPads {
public:
    explicit ScriptedPads(Stage& stage) : m_stage(stage) {}

    /// A controller is plugged in; it becomes the one the other commands move.
    void add();
    /// The controller plugged in last is taken away. Returns "" or why it cannot be.
    std::string remove();
    /// A button of the last controller plugged in; "" or what was wrong (an unknown name, no pad).
    std::string button(const std::string& name, bool down);
    /// An axis of the last controller plugged in, to `value` (-1..1, triggers 0..1).
    std::string axis(const std::string& name, double value);

    int connected() const { return static_cast<int>(m_pads.size()); }

private:
    std::string noPad() const;
    Stage& m_stage;
    std::vector<int> m_pads;
    int m_nextId = 1;
};

}  // namespace fw
