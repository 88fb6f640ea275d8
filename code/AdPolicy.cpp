/*
 * Decides when the ad service is asked for its banner and interstitials, and carries a request
 * that cannot be met at once over to a later signal. The game calls the public steps; setUpAds
 * must have connected the service's signals before a postponed interstitial can show. The handlers
 * and the steps share the flags in m_state.
 */
#include "code/AdPolicy.h"

namespace fw {

void AdPolicy::setUpAds(std::function<void()> whenClosed) {
    if (!m_service.supported()) return;
    m_onInterstitialClosed = std::move(whenClosed);
    const PromotionSettings& p = m_run.promotion;
    const bool android = m_run.TYPE_DEVICE == RunConfig::ANDROID_DEVICE;
    m_service.setUnitIds(android ? p.androidBannerId : p.iosBannerId,
                         android ? p.androidInterstitialId : p.iosInterstitialId);
    // The handlers capture this, so the connections live in the policy's last member, which is
    // destroyed first.
    m_connections.emplace_back(m_service.received.connect([this] { onAdReceived(); }));
    m_connections.emplace_back(m_service.presented.connect([this] { onInterstitialOnScreen(); }));
    m_connections.emplace_back(m_service.dismissed.connect([this] { onInterstitialClosed(); }));
    m_connections.emplace_back(m_service.leftApplication.connect([this] { m_service.dispose(); }));
    m_service.cacheInterstitial();
}

void AdPolicy::addAds() {
    if (!m_service.supported() || m_state.adsExiste) return;
    m_state.adsExiste = true;
    m_service.showBanner();
}

void AdPolicy::showOrCacheInterstitial() {
    if (m_service.interstitialReady()) m_service.showInterstitial();
    else m_service.cacheInterstitial();
}

void AdPolicy::showInterstitial() {
    if (!m_state.canShowInterstitial || !m_service.supported()) return;
    // Cleared on both paths below, so a second call in the same race does nothing until
    // raceStarted.
    m_state.canShowInterstitial = false;
    if (m_service.interstitialReady()) {
        m_service.showInterstitial();
        return;
    }
    // Set before caching, so that a signal raised during the call already finds it.
    m_state.showInterstitialAfterLoad = true;
    m_service.cacheInterstitial();
}

void AdPolicy::adStepForWin() {
    if (m_service.supported()) showOrCacheInterstitial();
}

void AdPolicy::adStepForLoss() {
    if (!m_service.supported()) return;
    // Every sixth loss since start-up.
    if (m_state.interstitialTime > 4) {
        // Five losses raise the count from 0 to 5; the sixth finds 5 > 4.
        m_state.interstitialTime = 0;
        showOrCacheInterstitial();
    } else {
        m_state.interstitialTime += 1;
    }
}

void AdPolicy::adStepForPopup() {
    if (m_service.supported() && !m_state.adsExiste) m_service.showBanner();
}

void AdPolicy::adStepForPopupClosed() {
    if (!m_state.adsExiste) m_service.hideBanner();
}

void AdPolicy::onAdReceived() {
    if (!m_state.showInterstitialAfterLoad) return;
    m_state.showInterstitialAfterLoad = false;
    m_service.showInterstitial();
}

void AdPolicy::onInterstitialOnScreen() {
    if (m_state.adsExiste) m_service.hideBanner();
}

void AdPolicy::onInterstitialClosed() {
    if (m_onInterstitialClosed) m_onInterstitialClosed();
    // Brings back the banner that onInterstitialOnScreen hid.
    if (m_state.adsExiste) m_service.showBanner();
    m_service.cacheInterstitial();
}

}  // namespace fw
