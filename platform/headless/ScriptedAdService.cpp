/*
 * Logs each request, then updates the flags that stand for what a player would see. Requests emit
 * nothing themselves; events come from the script. Where a deliver method changes a flag, it does
 * so before emitting, so handlers find the new state.
 */
#include "platform/headless/ScriptedAdService.h"

namespace fw {

void ScriptedAdService::setUnitIds(const std::string& bannerId, const std::string& interstitialId) {
    m_requests.emplace_back("set unit identifiers");
    m_bannerId = bannerId;
    m_interstitialId = interstitialId;
}

void ScriptedAdService::cacheInterstitial() { m_requests.emplace_back("cache interstitial"); }

void ScriptedAdService::showInterstitial() {
    m_requests.emplace_back("show interstitial");
    // A real service shows nothing until one has loaded.
    if (!interstitialReady()) return;
    // One load serves one show; the next needs another deliverReceived() or setReady(true).
    m_ready = false;
    m_interstitialOnScreen = true;
}

void ScriptedAdService::showBanner() {
    m_requests.emplace_back("show banner");
    if (m_supported) m_bannerShown = true;
}

void ScriptedAdService::hideBanner() {
    m_requests.emplace_back("hide banner");
    m_bannerShown = false;
}

void ScriptedAdService::dispose() {
    m_requests.emplace_back("dispose");
    // The identifiers and the request log are kept; only readiness and what is on screen are
    // reset.
    m_ready = false;
    m_bannerShown = false;
    m_interstitialOnScreen = false;
}

void ScriptedAdService::deliverReceived() {
    // Handlers of `received` usually ask interstitialReady() at once.
    m_ready = true;
    received.emit();
}

void ScriptedAdService::deliverDismissed() {
    m_interstitialOnScreen = false;
    dismissed.emit();
}

}  // namespace fw
