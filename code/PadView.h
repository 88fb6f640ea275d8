#pragma once
// The game as a game controller's input reads it: whether a race is steered, and the screens
// whose buttons a controller presses or frames. It changes nothing of the game; the clips it
// hands out are the display tree's, where the controller's focus frame and hints are drawn.

namespace fw {

class Clip;

class PadView {
public:
    virtual ~PadView() = default;
    /// A race is on (its tick is connected).
    virtual bool raceRunning() const = 0;
    /// The application has focus.
    virtual bool hasStageFocus() const = 0;
    /// The race stands still: paused, behind the exit popup or the open promotion panel.
    virtual bool raceFrozen() const = 0;
    /// The race is paused by the player...
    virtual bool paused() const = 0;
    /// ...and the exit popup is up.
    virtual bool exitPopupUp() const = 0;
    /// The race's HUD, or nullptr between races.
    virtual Clip* hud() const = 0;
    /// The last pause screen shown, or nullptr.
    virtual Clip* pauseScreen() const = 0;
    /// The race's touch overlay, or nullptr between races.
    virtual Clip* raceOverlay() const = 0;
    /// The game's root clip, whose children are the screens on show.
    virtual Clip& root() const = 0;
};

}  // namespace fw
