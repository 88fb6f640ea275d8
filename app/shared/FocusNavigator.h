#pragma once
// A focus that a game controller moves between the buttons a player can press on the screen as
// it stands (the topmost popup's alone while one must be answered), drawn as a bright frame
// around the focused button, and pressed as a click on it.

#include <memory>
#include <string>
#include <vector>

#include "platform/display/Catalog.h"
#include "platform/display/Stage.h"

namespace fw {

enum class FocusMove { Up, Down, Left, Right };

class FocusNavigator {
public:
    FocusNavigator(Stage& stage, Catalog& catalog);
    ~FocusNavigator();

    /// The buttons a click could reach now, in the order they are drawn: shown, inside the
    /// visible area, and the clip a click at their centre would land on (not covered, not beneath
    /// a popup).
    std::vector<Clip*> candidates() const;
    /// Moves the focus to the nearest button in that direction; without a focus on a pressable
    /// button, focuses the screen's first choice instead. Nothing beyond the last button. The
    /// frame follows at the next `refresh`.
    void move(FocusMove direction);
    /// Clicks the focused button (focusing the first choice, and clicking nothing, when none is).
    void press();
    /// Keeps the focus on a pressable button of the screen on show and the frame around it; with
    /// `shown` false the frame is hidden (the focus is kept for when it comes back).
    void refresh(bool shown);

    Clip* focused() const { return m_focus.lock().get(); }
    /// The focused button's path of instance names from the game root's children on, or "" while
    /// no frame is shown.
    std::string focusedPath() const;

private:
    /// The focus when it still lies on a candidate, else the screen's first choice.
    Clip* validFocus(const std::vector<Clip*>& buttons);
    void placeFrame(Clip* target);

    Stage& m_stage;
    Catalog& m_catalog;
    std::weak_ptr<Clip> m_focus;
    Clip::Ptr m_frame;
};

}  // namespace fw
