/*
 * Holds back activity reports until a deadline; the first report or settle call after it ends the
 * hold.
 */
#include "platform/WindowFocusFilter.h"

namespace fw {

// A second switch during the wait restarts it: switches at 0 and 500 hold until 1250.
void WindowFocusFilter::switchStarted(double nowMs) {
    m_settling = true;
    m_until = nowMs + SETTLE_MS;
}

std::optional<bool> WindowFocusFilter::report(bool active, double nowMs) {
    if (m_settling && nowMs < m_until) return std::nullopt;
    m_settling = false;
    m_told = active;
    return active;
}

std::optional<bool> WindowFocusFilter::settle(double nowMs, bool windowActive) {
    if (!m_settling || nowMs < m_until) return std::nullopt;
    m_settling = false;
    if (windowActive == m_told) return std::nullopt;
    m_told = windowActive;
    return windowActive;
}

}  // namespace fw
