#pragma once
// The headless device: a virtual clock that only moves when the runner says so, a frame rate
// that can stop the ticks, and a record of what the game asked of the device.

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Host.h"
#include "platform/Tween.h"
#include "platform/display/Stage.h"

namespace fw {

class HeadlessHost : public Host, public Clock {
public:
    static constexpr double FRAME_MS = 1000.0 / 30.0;

    explicit HeadlessHost(ScreenSize size) : m_size(size) {}

    ScreenSize fullScreenSize() const override { return m_size; }
    void setFrameRate(double fps) override { m_fps = fps; }
    double frameRate() const override { return m_fps; }
    void requestRedraw() override {
        ++m_redraws;
        m_redrawAsked = true;
    }
    void setKeyboardFocus() override {}
    void keepAwake(bool on) override { m_awake = on; }
    void quit() override { m_quit = true; }
    bool quitRequested() const override { return m_quit; }
    bool openUrl(const char* url) override;

    double nowMs() const override { return m_now; }

    /// Keyboard unless the runner says otherwise (`--no-keyboard`: None).
    TextEntry textEntry() const override { return m_textEntry; }
    void setTextEntry(TextEntry how) { m_textEntry = how; }
    void startTextEntry(const std::string& current, int maxChars) override {
        m_typing = true;
        m_typingStart = current;
        m_typingMax = maxChars;
    }
    void stopTextEntry() override { m_typing = false; }
    /// Whether the game asked for text and has not stopped; the text and size it asked with.
    bool typing() const { return m_typing; }
    const std::string& typingStart() const { return m_typingStart; }
    int typingMax() const { return m_typingMax; }

    /// One display frame: the clock moves on by a frame; a tick runs unless the frame rate is 0.
    /// Returns true when a tick ran.
    bool advanceFrame(Stage& stage, Tweener& tweens);

    long ticks() const { return m_ticks; }
    /// The display frames so far that a window would have had to draw, by the window's own rule:
    /// the first, and each that followed a change to the stage or a redraw request (every frame
    /// here stands at its tick's own pose, so motion between ticks adds none).
    long framesToDraw() const { return m_framesToDraw; }
    int redraws() const { return m_redraws; }
    bool keptAwake() const { return m_awake; }
    const std::vector<std::string>& openedUrls() const { return m_urls; }

private:
    ScreenSize m_size;
    double m_fps = 30;
    double m_now = 0;
    double m_lastTickMs = 0;
    long m_ticks = 0;
    int m_redraws = 0;
    bool m_redrawAsked = false;
    FrameGate m_gate;
    long m_framesToDraw = 0;
    bool m_awake = false;
    bool m_quit = false;
    std::vector<std::string> m_urls;
    TextEntry m_textEntry = TextEntry::Keyboard;
    bool m_typing = false;
    std::string m_typingStart;
    int m_typingMax = 0;
};

}  // namespace fw
