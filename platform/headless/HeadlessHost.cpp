#include "platform/headless/HeadlessHost.h"

#include <string_view>

namespace fw {

// Nothing leaves a headless run: the address is only recorded.
bool HeadlessHost::openUrl(const char* url) {
    m_urls.emplace_back(url ? url : "");
    return true;
}

bool HeadlessHost::advanceFrame(Stage& stage, Tweener& tweens) {
    m_now += FRAME_MS;
    const bool ticked = m_fps > 0;
    if (ticked) {
        tweens.advance(m_now - m_lastTickMs);
        ++m_ticks;
        stage.tick();
    }
    m_lastTickMs = m_now;  // tweens stand still while no tick runs, as in the window
    if (m_redrawAsked || m_gate.needsDrawing(stage, 1.0)) {
        m_redrawAsked = false;
        m_gate.drew(stage, 1.0);
        ++m_framesToDraw;
    }
    return ticked;
}

}  // namespace fw
