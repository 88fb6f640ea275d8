/*
 * Turns controller reports into what the game already understands: key events while a race is
 * being steered, focus moves and clicks otherwise. A report reaches `onPad`, which keeps the set
 * of connected controllers. Buttons and axes are reduced to a `Control`, and `hold` counts the
 * inputs holding each one, so that `controlDown` and `controlUp` run only on the first press and
 * the last release. What a press does is decided at that moment from the game's state, while a
 * release just undoes the key that was sent. `refresh` then brings the focus frame and the hints
 * into line.
 */
#include "app/shared/PadInput.h"

#include <cmath>
#include <optional>

#include "platform/display/Clip.h"

namespace fw {

namespace {

/// Button sources are the button's number; each side of each axis follows.
int axisSource(PadAxis axis, int side) { return 100 + static_cast<int>(axis) * 2 + (side > 0); }

/// Where the controller's hints go beside the first race's touch hints, and which they are.
struct Hint {
    const char* layerChild;  ///< the touch hint it sits under ("" for the instructions layer)
    const char* name;
    const char* className;
    double x, y;
};
constexpr Hint HINTS[] = {
    {"backward", "padBrake", "PadHintBrake", 108, -24},
    {"forward", "padGas", "PadHintGas", -108, -24},
    {"", "padMore", "PadHintMore", 350, 152},
};

}  // namespace

PadInput::PadInput(Stage& stage, Catalog& catalog, const PadView& game, Host& host)
    : m_stage(stage), m_game(game), m_host(host), m_navigator(stage, catalog), m_catalog(catalog) {
    // The handler captures `this`. The connection is the class's last member, so it is destroyed
    // before the maps and the navigator that the handler uses.
    m_padConnection = stage.pad.connect([this](const PadEvent& e) { onPad(e); });
}

PadInput::~PadInput() = default;

bool PadInput::steering() const {
    return m_game.raceRunning() && m_game.hasStageFocus() && !m_game.raceFrozen();
}

void PadInput::onPad(const PadEvent& e) {
    switch (e.kind) {
        case PadEvent::Kind::Added: m_pads.insert(e.pad); break;
        case PadEvent::Kind::Removed:
            // Lets go of whatever the departing controller held, so that a pulled trigger does not
            // leave its key down.
            releaseAll(e.pad);
            m_pads.erase(e.pad);
            break;
        case PadEvent::Kind::ButtonDown:
        case PadEvent::Kind::ButtonUp:
            m_pads.insert(e.pad);  // a report from a controller is proof that it is there
            onButton(e.pad, e.button, e.kind == PadEvent::Kind::ButtonDown);
            break;
        case PadEvent::Kind::Axis:
            m_pads.insert(e.pad);
            onAxis(e.pad, e.axis, e.value);
            break;
    }
    refresh();
}

void PadInput::onButton(int pad, PadButton button, bool down) {
    std::optional<Control> control;
    switch (button) {
        case PadButton::A: control = Control::A; break;
        case PadButton::B: control = Control::B; break;
        case PadButton::Back: control = Control::Back; break;
        case PadButton::Start: control = Control::Start; break;
        case PadButton::DPadUp: control = Control::Up; break;
        case PadButton::DPadDown: control = Control::Down; break;
        case PadButton::DPadLeft: control = Control::Left; break;
        case PadButton::DPadRight: control = Control::Right; break;
        default: break;
    }
    if (control) hold({pad, static_cast<int>(button)}, *control, down);
}

void PadInput::onAxis(int pad, PadAxis axis, double value) {
    const bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
    // An axis not seen before starts at 0, the centre.
    int& side = m_axisSide[{pad, axis}];
    const double pushed = trigger ? TRIGGER_PULLED : STICK_PUSHED;
    const double letGo = trigger ? TRIGGER_RELEASED : STICK_DEAD_ZONE;
    int now = side;
    // For a stick, 0.6 gives 1, falling to 0.4 keeps 1, and 0.25 gives 0. From 1, a jump to -0.4
    // gives 0, since it is past the centre but short of -0.5, while a jump to -0.6 gives -1 at
    // once.
    if (value >= pushed) now = 1;
    else if (value <= -pushed) now = -1;
    else if (std::abs(value) < letGo) now = 0;
    else if (side != 0 && (value > 0) != (side > 0)) now = 0;  // swung past the centre
    if (now == side) return;

    auto controlOf = [&](int s) -> std::optional<Control> {
        switch (axis) {
            case PadAxis::LeftX: return s < 0 ? Control::Left : Control::Right;
            case PadAxis::LeftY: return s < 0 ? Control::Up : Control::Down;
            case PadAxis::RightTrigger: return Control::Throttle;
            case PadAxis::LeftTrigger: return Control::Brake;
            default: return std::nullopt;
        }
    };
    // The old side is let go before the new one is pressed, so a stick thrown from left to right
    // never holds both controls.
    if (side != 0)
        if (auto c = controlOf(side)) hold({pad, axisSource(axis, side)}, *c, false);
    side = now;
    if (side != 0)
        if (auto c = controlOf(side)) hold({pad, axisSource(axis, side)}, *c, true);
}

// Sources are kept in a set, so a repeated down report for the same input changes nothing.
// Controllers share these sets: a control stays down until the last of them lets go.
void PadInput::hold(Source source, Control control, bool on) {
    std::set<Source>& holders = m_holders[control];
    const bool wasHeld = !holders.empty();
    if (on) holders.insert(source);
    else holders.erase(source);
    // A control held by two inputs (the d-pad and the stick) is let go only when both are.
    if (!wasHeld && !holders.empty()) controlDown(control);
    else if (wasHeld && holders.empty()) controlUp(control);
}

void PadInput::controlDown(Control control) {
    // Handled before the race check, so these two act the same while steering and in menus.
    if (control == Control::B || control == Control::Back) {
        pressBack();
        return;
    }
    if (steering()) {
        // Up and Down have no key here: while steering, the d-pad's vertical directions do
        // nothing.
        std::optional<Key> key;
        switch (control) {
            case Control::Left: key = Key::Left; break;
            case Control::Right: key = Key::Right; break;
            case Control::A: key = Key::Space; break;
            case Control::Throttle: key = Key::Up; break;
            case Control::Brake: key = Key::Down; break;
            case Control::Start:
                if (Clip* hud = m_game.hud()) clickNamed(hud, "pauseBtn");
                break;
            default: break;
        }
        if (key) {
            // Remembered so that `controlUp` sends the matching release, whatever screen is up by
            // then.
            m_keysDown[control] = *key;
            m_stage.dispatchKeyDown(*key);
        }
        return;
    }
    switch (control) {
        case Control::Left: m_navigator.move(FocusMove::Left); break;
        case Control::Right: m_navigator.move(FocusMove::Right); break;
        case Control::Up: m_navigator.move(FocusMove::Up); break;
        case Control::Down: m_navigator.move(FocusMove::Down); break;
        case Control::A: m_navigator.press(); break;
        case Control::Start:
            // Start pauses a race and carries it on again; on the other screens it is A.
            if (Clip* pause = m_game.pauseScreen();
                m_game.paused() && !m_game.exitPopupUp() && pause && pause->onStage())
                clickNamed(pause, "restarted");
            else m_navigator.press();
            break;
        default: break;
    }
}

// Does not ask `steering()`: if the throttle is pulled, the race paused and the trigger then
// released, Key::Up must still go up. Controls that moved the focus or clicked have no entry and
// end here.
void PadInput::controlUp(Control control) {
    auto it = m_keysDown.find(control);
    if (it == m_keysDown.end()) return;
    const Key key = it->second;
    m_keysDown.erase(it);
    m_stage.dispatchKeyUp(key);
}

// Down and up are sent together, so nothing goes into `m_keysDown` and releasing the button does
// nothing more.
void PadInput::pressBack() {
    KeyEvent e = m_stage.dispatchKeyDown(Key::Back);
    m_stage.dispatchKeyUp(Key::Back);
    // As with the keyboard's: when the game leaves the key alone, it leaves the application.
    if (!e.defaultPrevented) m_host.quit();
}

void PadInput::clickNamed(Clip* screen, const char* name) {
    if (!screen) return;
    // The local pointer keeps the button alive through the click, which may take its screen away.
    if (Clip::Ptr button = screen->child(name); button && button->isShown()) m_stage.dispatchClickOn(*button);
}

void PadInput::releaseAll(int pad) {
    for (auto& [control, holders] : m_holders) {
        const bool wasHeld = !holders.empty();
        std::erase_if(holders, [pad](const Source& s) { return s.first == pad; });
        if (wasHeld && holders.empty()) controlUp(control);
    }
    // Forgetting the sides makes a controller that returns under the same number start centred. A
    // remembered side would swallow its first push that way.
    std::erase_if(m_axisSide, [pad](const auto& entry) { return entry.first.first == pad; });
}

void PadInput::refresh() {
    const bool any = connected() > 0;
    // When the last controller goes, `m_shown` is still true, so one more pass runs to hide the
    // frame and the hints. After that, refreshing costs nothing until a controller is back.
    if (!any && !m_shown) return;
    m_navigator.refresh(any && !steering());
    showHints();
    m_shown = any;
}

void PadInput::showHints() {
    const bool on = connected() > 0;
    // The instructions screen draws the controller's buttons as its child "padControls".
    for (const Clip::Ptr& screen : m_game.root().children())
        if (screen->name() == "Instructions")
            if (Clip::Ptr pad = screen->child("padControls")) pad->setVisible(on);

    // The first race from the menu explains its two halves of the screen: the controller's
    // buttons go beside them.
    Clip* overlay = m_game.raceOverlay();
    if (!overlay || overlay->className() != "ScreenControl2") return;
    Clip::Ptr layer = overlay->child("instructions");
    if (!layer) return;
    for (const Hint& h : HINTS) {
        // An empty `layerChild` puts the hint on the layer itself.
        Clip::Ptr parent = *h.layerChild ? layer->child(h.layerChild) : layer;
        if (!parent) continue;
        Clip::Ptr hint = parent->child(h.name);
        // Looked up by name on each refresh, so a hint is made once per overlay and afterwards
        // only shown or hidden.
        if (!hint && on) {
            hint = m_catalog.make(h.className);
            hint->setName(h.name);
            hint->setPosition(h.x, h.y);
            // Keeps the hint from taking clicks meant for what lies beneath it.
            hint->setMouseEnabled(false);
            hint->setMouseChildren(false);
            parent->addChild(hint);
        }
        if (hint) hint->setVisible(on);
    }
}

}  // namespace fw
