#include "platform/headless/HeadlessHost.h"

#include <string_view>

namespace fw {

bool HeadlessHost::openUrl(const char* url) {
    std::string_view u(url ? url : "");
    if (u.rfind("http://", 0) != 0 && u.rfind("https://", 0) != 0) return false;
    m_urls.emplace_back(u);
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
