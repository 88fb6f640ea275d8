#pragma once
// The window system's reports that the window became active or inactive (focus, visibility), as
// the game is to hear them. Switching between a window and full screen makes the window system
// take the window away and give it back; those reports are not the player leaving the game, so
// for a short settling time after a switch none is passed on, and at its end the game hears only
// how the window really stands, when that differs from what it was last told.

#include <optional>

namespace fw {

class WindowFocusFilter {
public:
    /// How long the reports after a switch are held, in milliseconds: long enough for a window
    /// manager to have given the window back.
    static constexpr double SETTLE_MS = 750;

    /// A switch between window and full screen happens now.
    void switchStarted(double nowMs);
    /// A report from the window system: what the game is to hear (the same), or nothing while a
    /// switch settles.
    std::optional<bool> report(bool active, double nowMs);
    /// Run at every pass of the loop with the window's real state: once a switch has settled, that
    /// state when the game was last told otherwise; else nothing.
    std::optional<bool> settle(double nowMs, bool windowActive);

    bool settling() const { return m_settling; }

private:
    bool m_settling = false;
    double m_until = 0;
    bool m_told = true;  ///< the game starts active
};

}  // namespace fw
