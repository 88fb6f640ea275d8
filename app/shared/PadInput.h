#pragma once
// Game controllers in the game: during a race a controller writes the same control flags the
// keyboard does, through the same key events (right trigger throttle, left trigger brake, left
// stick or d-pad lean, A hop), and its start button pauses; on every other screen, and while the
// pause screen or the exit popup is up, it moves a focus between the buttons and A presses the
// focused one. B and Back are the game's back key everywhere. While a controller is connected the
// screens that explain the controls show its buttons too.

#include <map>
#include <set>
#include <utility>

#include "app/shared/FocusNavigator.h"
#include "code/PadView.h"
#include "platform/Events.h"
#include "platform/Host.h"
#include "platform/display/Catalog.h"
#include "platform/display/Stage.h"

namespace fw {

class PadInput {
public:
    /// A stick counts as pushed beyond this much of its travel and as let go again below the
    /// dead zone; between the two it keeps what it was, so a stick held near the edge never
    /// flickers.
    static constexpr double STICK_PUSHED = 0.5;
    static constexpr double STICK_DEAD_ZONE = 0.3;
    static constexpr double TRIGGER_PULLED = 0.35;
    static constexpr double TRIGGER_RELEASED = 0.2;

    PadInput(Stage& stage, Catalog& catalog, const PadView& game, Host& host);
    ~PadInput();
    PadInput(const PadInput&) = delete;
    PadInput& operator=(const PadInput&) = delete;

    /// Controllers connected now.
    int connected() const { return static_cast<int>(m_pads.size()); }
    /// True while a controller steers the bike: a race runs and nothing freezes it.
    bool steering() const;
    FocusNavigator& navigator() { return m_navigator; }
    /// Brings the focus frame and the controller's hints up to date with the screen on show: run
    /// after every pass of the loop (after its ticks), so a screen a tick put up is framed before
    /// it is drawn.
    void refresh();

private:
    /// What the controller's inputs mean to the game, before the screen decides what they do.
    enum class Control { Left, Right, Up, Down, A, B, Back, Start, Throttle, Brake };
    /// One input of one controller that holds a control: a button, or one side of an axis.
    using Source = std::pair<int, int>;

    void onPad(const PadEvent& e);
    void onButton(int pad, PadButton button, bool down);
    void onAxis(int pad, PadAxis axis, double value);
    void hold(Source source, Control control, bool on);
    void controlDown(Control control);
    void controlUp(Control control);
    void releaseAll(int pad);
    void pressBack();
    void clickNamed(Clip* screen, const char* name);
    void showHints();

    Stage& m_stage;
    const PadView& m_game;
    Host& m_host;
    FocusNavigator m_navigator;
    Catalog& m_catalog;
    std::set<int> m_pads;
    std::map<Control, std::set<Source>> m_holders;
    /// Which way each axis of each controller points now: -1, 0 or 1.
    std::map<std::pair<int, PadAxis>, int> m_axisSide;
    /// The keys this controller holds down, by the control that pressed them.
    std::map<Control, Key> m_keysDown;
    /// Whether the last refresh had a controller to show: without one nothing is framed or
    /// hinted, and screens come up that way, so the loop's refresh has nothing to do.
    bool m_shown = false;
    ScopedConnection m_padConnection;
};

}  // namespace fw
