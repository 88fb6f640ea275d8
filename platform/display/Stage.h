#pragma once
// The top of the display tree and the one place input enters it. The platform backends feed
// events in; the game subscribes to the application-wide signals.

#include <cstdint>
#include <vector>

#include "platform/Events.h"
#include "platform/display/Clip.h"

namespace fw {

class Stage {
public:
    Stage();
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    /// The fixed design stage that every display scales uniformly to fit (show-all).
    static constexpr double DESIGN_WIDTH = 700;
    static constexpr double DESIGN_HEIGHT = 525;

    /// The stage's own container: the game root and the promotion holder are its children.
    Clip& root() { return *m_root; }

    // Application-wide events, in the order handlers subscribed.
    Signal<KeyEvent&> keyDown;
    Signal<KeyEvent&> keyUp;
    Signal<const TouchEvent&> touchBegin;
    Signal<const TouchEvent&> touchEnd;
    Signal<const SwipeEvent&> swiped;
    Signal<> enterFrame;  ///< once per tick, after the timelines advanced
    Signal<> activated;
    Signal<> deactivated;
    Signal<> networkChanged;
    Signal<const PadEvent&> pad;  ///< game controllers: connections, buttons, axes
    Signal<TextEntryEvent&> textEntry;  ///< what the player types while the host's text entry is on

    /// One tick: remember poses for drawing between ticks, advance playing timelines, then
    /// emit enterFrame.
    void tick();

    /// How many times something drawn has changed on this stage so far: a clip's pose, its
    /// visibility, frame, text, press look or caching, its children, or the pose drawing between
    /// ticks starts from. A display that has drawn the stage at one count need not draw it again
    /// until the count moves (or, while `inMotion`, the point between ticks it draws at does).
    std::uint64_t changeCount() const { return m_changes; }
    /// True when some clip's pose may differ from the previous tick's, so that frames drawn
    /// between ticks differ from one another. False from the start of each tick until a pose
    /// changes; a tick that changes no pose leaves the stage still.
    bool inMotion() const { return m_inMotion; }
    /// Called by clips on this stage when something drawn really changed.
    void noteChange() { ++m_changes; }
    /// Called by clips on this stage whose pose now differs from the previous tick's.
    void noteMotion() { m_inMotion = true; }

    /// Delivers a key; returns the event so the caller can see whether the default was cancelled.
    KeyEvent dispatchKeyDown(Key key, char letter = 0);
    KeyEvent dispatchKeyUp(Key key, char letter = 0);

    /// The part of the design stage the display shows, in stage coordinates. Nothing outside it
    /// takes a click. Until set, the design stage itself.
    void setVisibleArea(Rect area) { m_visible = area; }
    const Rect& visibleArea() const { return m_visible; }
    /// The part of the design stage that show-all scaling puts on a display of that size.
    static Rect showAllArea(double displayWidth, double displayHeight);

    /// While set, only this clip's subtree takes clicks (a popup that must be answered). Cleared
    /// by `setModal(nullptr)` or when the clip leaves the stage.
    void setModal(Clip* clip) { m_modal = clip; }
    Clip* modal() const { return m_modal; }

    /// The clip that would take a click at a stage point (deepest clip under it that takes
    /// clicks), or nullptr: also outside the visible area, and outside a modal clip. A clip's
    /// rectangle (Clip::setClipRect) leaves the point to whatever lies beneath the clip.
    Clip* clickTargetAt(Point stagePoint);
    /// A click at a stage point: routed to the target, then up through its parents.
    void dispatchClick(Point stagePoint);
    /// A click on a given clip (its centre on stage), as the runner's `click PATH` does.
    void dispatchClickOn(Clip& target);

    void dispatchTouchBegin(const TouchEvent& e) { touchBegin.emit(e); }
    void dispatchTouchEnd(const TouchEvent& e) { touchEnd.emit(e); }
    void dispatchSwipe(const SwipeEvent& e) { swiped.emit(e); }
    void dispatchPad(const PadEvent& e) { pad.emit(e); }
    void dispatchTextEntry(TextEntryEvent event);

    /// Called by clips as they leave the stage, so the stage drops any reference to them.
    void forget(Clip* clip);
    /// The clip currently pressed by the pointer (for the press look), or nullptr.
    Clip* pressedClip() const { return m_pressed; }
    void setPressedClip(Clip* c);

private:
    void advanceTimelines(Clip& clip);
    /// The click reaches `target`, then each of its parents up to the stage's own container.
    void bubbleClick(Clip& target, Point p);
    Clip* hitLeaf(Clip& clip, Point stagePoint, const Affine& parentToStage);

    Clip::Ptr m_root;
    Clip* m_pressed = nullptr;
    Clip* m_modal = nullptr;
    Rect m_visible{0, 0, DESIGN_WIDTH, DESIGN_HEIGHT};
    std::uint64_t m_changes = 0;
    bool m_inMotion = false;
};

/// What a display last drew of a stage, to tell whether drawing it again would show anything new.
class FrameGate {
public:
    /// True when a frame drawn now, `blend` of the way from the previous tick's poses to the
    /// current ones, could differ from the last one drawn: nothing has been drawn yet, something
    /// drawn changed since, or clips are in motion and the frame falls at another point between
    /// the ticks.
    bool needsDrawing(const Stage& stage, double blend) const {
        return !m_drawn || m_changes != stage.changeCount() || (stage.inMotion() && blend != m_blend);
    }
    /// Remembers that the stage has just been drawn at `blend`.
    void drew(const Stage& stage, double blend) {
        m_drawn = true;
        m_changes = stage.changeCount();
        m_blend = blend;
    }

private:
    bool m_drawn = false;
    std::uint64_t m_changes = 0;
    double m_blend = 0;
};

}  // namespace fw
