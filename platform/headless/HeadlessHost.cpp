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
    if (m_fps <= 0) {
        m_lastTickMs = m_now;  // tweens stand still while no tick runs, as in the window
        return false;
    }
    tweens.advance(m_now - m_lastTickMs);
    m_lastTickMs = m_now;
    ++m_ticks;
    stage.tick();
    return true;
}

}  // namespace fw
