#pragma once
// The desktop window: an SDL2 window whose drawable size is the game's full-screen size, the
// fixed-rate tick loop with drawing between ticks, and the input that reaches the stage.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Host.h"
#include "platform/Tween.h"
#include "platform/WindowFocusFilter.h"
#include "platform/display/Stage.h"
#include "platform/sdl/SdlPads.h"
#include "platform/sdl/SdlRenderer.h"

namespace fw {

/// Something drawn over the game in window pixels that sees presses before the game does (the
/// demonstration ads).
struct WindowOverlay {
    std::function<void(SDL_Renderer* renderer, int width, int height)> draw;
    /// True when the overlay took the press; the game then sees neither it nor its release.
    std::function<bool(int x, int y)> pressDown;
    /// A number that changes whenever what `draw` shows does. Without it the window cannot tell,
    /// and draws an overlay again after every tick.
    std::function<std::uint64_t()> look = {};
};

class SdlHost : public Host, public Clock {
public:
    /// Opens the window; throws std::runtime_error with SDL's message when it cannot.
    SdlHost(ScreenSize size, std::filesystem::path assetsDir);
    ~SdlHost() override;

    ScreenSize fullScreenSize() const override;
    void setFrameRate(double fps) override { m_fps = fps; }
    double frameRate() const override { return m_fps; }
    void requestRedraw() override { m_redrawNow = true; }
    void setKeyboardFocus() override;
    void keepAwake(bool on) override;
    void quit() override { m_quit = true; }
    bool quitRequested() const override { return m_quit; }
    /// Opens web and store addresses (store links as the store's web page); refuses the rest.
    bool openUrl(const char* url) override;
    /// When on, openUrl opens nothing: it records the address as asked (and logs it) instead.
    void setRecordLinksOnly(bool on) { m_recordLinksOnly = on; }
    const std::vector<std::string>& recordedLinks() const { return m_recordedLinks; }
    double nowMs() const override;

    /// Runs until the game quits: ticks at the frame rate, and draws only what can look new (see
    /// FrameGate), at most once per display refresh; in between it sleeps until an event comes or
    /// the next tick or frame is due. `perFrame` runs on the game thread at every pass, after each
    /// burst of events and at least once a tick (sound completions, network results).
    void run(Stage& stage, Tweener& tweens, const std::function<void()>& perFrame);
    /// One pass of that loop without its sleep: the queued events, the ticks that are due,
    /// `perFrame`, and a frame drawn when one is wanted and may be. Returns how long (ms) until
    /// the next pass has something to do. A browser calls it once a display refresh.
    double runFrame(Stage& stage, Tweener& tweens, const std::function<void()>& perFrame);
    /// Presenting is paced by the display (a browser's animation frames): frames may then start
    /// a little early, as with a presentation that waits for the refresh.
    void setPacedByDisplay() { m_vsync = true; }
    SdlRenderer& renderer() { return *m_draw; }
    /// How many frames the window has shown. A frame is drawn but not shown while it would show
    /// nothing of the game (the clear colour alone), and from the moment clips wait for their
    /// first place (a race being built) until two ticks after they got it: one for the camera to
    /// follow the chassis to where it stands, one for drawing between ticks to start from there.
    /// The window keeps the last frame shown meanwhile.
    std::uint64_t framesPresented() const { return m_presented; }

    /// Switches between the window and full screen on the desktop's own mode (no mode change).
    /// The game keeps the size it started in: its frame is scaled uniformly into the screen, with
    /// bars where the shapes differ, and pointer positions are mapped back. The focus and
    /// visibility reports the switch causes do not reach the game (WindowFocusFilter).
    void setFullScreen(bool on);
    bool fullScreen() const { return m_fullScreen; }
    /// Told the new state whenever F11 or Alt+Enter switched, so that the choice can be kept.
    void setFullScreenListener(std::function<void(bool)> listener) { m_fullScreenListener = std::move(listener); }
    void setOverlay(WindowOverlay overlay) { m_overlay = std::move(overlay); }

    /// The window's keyboard. While text entry is on, typed text, Backspace, Return (or keypad
    /// Enter) and Escape reach Stage::textEntry, and those keys, letters and space reach no key
    /// handler (Escape does not also ask to leave).
    TextEntry textEntry() const override { return TextEntry::Keyboard; }
    void startTextEntry(const std::string& current, int maxChars) override;
    void stopTextEntry() override;
    bool typing() const { return m_typing; }

protected:
    /// Delivered to the stage at the next pass of the loop, after the window's own events (a
    /// page's input field reports through this).
    void queueTextEntry(TextEntryEvent event) { m_typed.push_back(std::move(event)); }
    /// What was queued and not yet delivered is dropped, and so is the rest of a delivery under
    /// way (text entry stopped).
    void dropTyped() {
        m_typed.clear();
        ++m_typedRound;
    }

private:
    void handle(const SDL_Event& e, Stage& stage);
    /// A key or typed text while text entry is on; true when it went to Stage::textEntry or is
    /// held back from the key handlers.
    bool handleTyping(const SDL_Event& e, Stage& stage);
    void deliverTyped(Stage& stage);
    /// Draws a frame and shows it unless it is held back (see framesPresented).
    void drawNow(Stage& stage, double blend);
    /// Clips wait for their first place: frames are held back until they have it.
    void startHold();
    /// After a tick: follows clips waiting for their first place, and the ticks after it.
    void notePlacementAfterTick(Stage& stage);
    /// How long one refresh of the window's display lasts, 60 Hz when the display does not say.
    double refreshMs() const;
    /// True when the overlay shows something it has not drawn yet (or may, having no `look`).
    bool overlayChanged(bool tickedSinceDraw) const;
    Point stagePoint(int x, int y) const;
    /// F11 and Alt+Enter switch full screen; true when the key was one of them (the game never
    /// sees those).
    bool fullScreenKey(const SDL_KeyboardEvent& key);
    /// A focus or visibility report, through the filter of full-screen switches.
    void deliverFocus(bool active, Stage& stage);
    /// After a switch has settled, tells the game how the window really stands, if it changed.
    void settleFocus(Stage& stage);
    bool windowActive() const;
    void coverDisplay(bool on);
    std::int64_t touchId(SDL_FingerID finger);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    /// The drawable size the game started in, kept for the whole run.
    ScreenSize m_gameSize;
    /// Where the game's frame is drawn in the window (its size scaled uniformly to fit), and the
    /// window's size in pixels, as of the last draw.
    SDL_Rect m_frame{};
    ScreenSize m_output;
    void placeFrame();
    std::unique_ptr<SdlRenderer> m_draw;
    double m_fps = 30;
    bool m_quit = false;
    bool m_redrawNow = false;
    double m_refreshMs = 1000.0 / 60;
    bool m_vsync = false;  ///< presenting waits for the display's refresh
    std::uint64_t m_overlayDrawn = 0;
    /// What the loop carries from one pass to the next.
    struct FrameLoop {
        bool started = false;
        FrameGate gate;
        double last = 0, lastTick = 0;
        double pending = 0;      ///< time owed to ticks, ms
        double nextDrawMs = 0;   ///< frames are drawn at most once a display refresh
        bool tickedSinceDraw = true;
    };
    FrameLoop m_loop;
    /// Frames held back around first placements (see framesPresented).
    struct PlacementHold {
        bool awaiting = false;   ///< some clip waits for its first place
        int awaitedTicks = 0;    ///< ticks it has waited so far
        bool gaveUp = false;     ///< it waited too long: frames are shown without it
        int settleTicks = 0;     ///< ticks still to run after the last first place
        bool heldFrame = false;  ///< a frame was drawn and not shown meanwhile
    };
    PlacementHold m_hold;
    std::uint64_t m_presented = 0;
    Uint64 m_start = 0;
    std::map<SDL_FingerID, std::int64_t> m_fingers;
    std::int64_t m_nextTouchId = 2;  // 1 is the mouse
    std::weak_ptr<Clip> m_pressTarget;  ///< a tick between press and release may free it
    Point m_pressPoint;
    double m_pressTime = 0;
    bool m_mouseDown = false;
    SDL_Cursor* m_hand = nullptr;
    SDL_Cursor* m_arrow = nullptr;
    WindowOverlay m_overlay;
    bool m_overlayHasPress = false;
    bool m_recordLinksOnly = false;
    std::vector<std::string> m_recordedLinks;
    bool m_fullScreen = false;
    /// With no window manager to ask, full screen is the window itself covering the display.
    bool m_coverDisplay = false;
    SDL_Rect m_windowed{};  ///< where the window stood before it covered the display
    std::function<void(bool)> m_fullScreenListener;
    WindowFocusFilter m_focusFilter;
    std::unique_ptr<SdlPads> m_pads;
    bool m_typing = false;
    std::vector<TextEntryEvent> m_typed;
    std::uint64_t m_typedRound = 0;
};

}  // namespace fw
