#pragma once
// What the game asks of the device and its window: size, frame rate, redraw, focus, keep-awake,
// ending the application.

#include <string>

namespace fw {

/// How the player can type: the window's keyboard, the page's own input field, or neither.
enum class TextEntry { Keyboard, PageField, None };

struct ScreenSize {
    int width = 0;
    int height = 0;
};

class Host {
public:
    virtual ~Host() = default;
    /// The drawable size of the full-screen window in device pixels.
    virtual ScreenSize fullScreenSize() const = 0;
    /// Ticks per second; 0 stops ticking (time still passes).
    virtual void setFrameRate(double fps) = 0;
    virtual double frameRate() const = 0;
    /// Draw the current display soon (at the next pass of the loop), even if nothing moved.
    virtual void requestRedraw() = 0;
    /// Keys reach the application's key handlers.
    virtual void setKeyboardFocus() = 0;
    virtual void keepAwake(bool on) = 0;
    /// Ends the application after the current event.
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;
    /// The Android immersive full-screen service; absent on desktop.
    virtual bool immersiveAvailable() const { return false; }
    virtual bool immersiveSupported() const { return false; }
    virtual void enterImmersive() {}
    virtual ScreenSize immersiveSize() const { return fullScreenSize(); }
    /// Opens an address outside the game (browser, store). The game asks only for web and store
    /// addresses; a backend may still refuse what it cannot open.
    virtual bool openUrl(const char* url) = 0;

    /// How the player can type here: the window's keyboard, the page's own input field, or neither
    /// (the game then draws a keyboard of its own).
    virtual TextEntry textEntry() const { return TextEntry::None; }
    /// Starts delivering typed text to Stage::textEntry; the page's field starts with `current`
    /// and takes at most `maxChars` characters.
    virtual void startTextEntry(const std::string& current, int maxChars) {
        (void)current;
        (void)maxChars;
    }
    /// Typed text no longer reaches the stage (the page's field is hidden).
    virtual void stopTextEntry() {}
};

}  // namespace fw
