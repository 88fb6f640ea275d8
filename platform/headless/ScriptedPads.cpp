/*
 * Turns script commands into pad events for the stage, addressed to the pad added last among those
 * still connected. A command that fails returns a message and dispatches nothing. The pad list is
 * updated before the event goes out, so connected() already counts the change while the stage
 * handles it.
 */
#include "platform/headless/ScriptedPads.h"

#include "platform/PadNames.h"

namespace fw {

namespace {
std::string namesOf(const auto& table) {
    std::string out;
    for (auto& [name, value] : table) out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
}
}  // namespace

void ScriptedPads::add() {
    // Ids are not reused: after two adds and a remove, pad 1 takes the commands again and the next
    // add makes pad 3.
    m_pads.push_back(m_nextId++);
    PadEvent e;
    e.kind = PadEvent::Kind::Added;
    e.pad = m_pads.back();
    m_stage.dispatchPad(e);
}

std::string ScriptedPads::noPad() const { return "no game controller is connected ('pad added' connects one)"; }

std::string ScriptedPads::remove() {
    if (m_pads.empty()) return noPad();
    PadEvent e;
    e.kind = PadEvent::Kind::Removed;
    // The id is taken before the pop, because afterwards back() is another pad or none.
    e.pad = m_pads.back();
    m_pads.pop_back();
    m_stage.dispatchPad(e);
    return "";
}

std::string ScriptedPads::button(const std::string& name, bool down) {
    auto b = padButtonByName(name);
    if (!b) return "unknown pad button '" + name + "'; the buttons are " + namesOf(PAD_BUTTON_NAMES);
    if (m_pads.empty()) return noPad();
    PadEvent e;
    e.kind = down ? PadEvent::Kind::ButtonDown : PadEvent::Kind::ButtonUp;
    e.pad = m_pads.back();
    e.button = *b;
    m_stage.dispatchPad(e);
    return "";
}

std::string ScriptedPads::axis(const std::string& name, double value) {
    auto a = padAxisByName(name);
    if (!a) return "unknown pad axis '" + name + "'; the axes are " + namesOf(PAD_AXIS_NAMES);
    const double lo = isTrigger(*a) ? 0 : -1;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(value >= lo && value <= 1))
        return "pad axis " + name + " takes a value " + (isTrigger(*a) ? "0..1" : "-1..1") + "; got " +
               std::to_string(value);
    if (m_pads.empty()) return noPad();
    PadEvent e;
    e.kind = PadEvent::Kind::Axis;
    e.pad = m_pads.back();
    e.axis = *a;
    e.value = value;
    m_stage.dispatchPad(e);
    return "";
}

}  // namespace fw
