/*
 * Opens outside links and drives the ads and the promotion panel. Every link goes through
 * openLink, which files it under links.opened or links.refused. The ad service answers through the
 * signals connected in setUpAds: a received ad can fulfil a request that showInterstitial left
 * waiting, and a closed interstitial can bring up the results of a decided race. The flags in ads
 * carry state between these steps; adsExiste marks a lasting banner, which the popup and
 * interstitial steps consult before they show or hide anything.
 */
#include <iostream>

#include "code/Main.h"

namespace fw {

void Main::openLink(const std::string& address) {
    // Web pages and the two stores may leave the game; anything else (javascript:, file:,
    // intent:, a bare word, an address with a space in it) is refused.
    if (!isWebAddress(address) && !isStoreAddress(address)) {
        // The list keeps the address as given; only the log line takes the printable form.
        links.refused.push_back(address);
        std::cerr << "frostwheel: refused to open '" << printableLink(address) << "': not a web or store address\n";
        return;
    }
    if (!m_platform.host.openUrl(address.c_str())) {
        links.refused.push_back(address);
        std::cerr << "frostwheel: the device could not open '" << printableLink(address) << "'\n";
        return;
    }
    links.opened.push_back(address);
}

// Any TYPE_DEVICE other than "android" gets the iOS link.
const std::string& Main::storeLink() const {
    const PromotionSettings& p = m_shared.promotion;
    return m_shared.TYPE_DEVICE == MainShared::ANDROID_DEVICE ? p.androidStoreLink : p.iosStoreLink;
}

// Both callbacks capture this, so the context must not be used once this Main is gone.
PromotionContext Main::promotionContext() {
    return PromotionContext{m_shared,
                            m_platform.stage,
                            m_platform.tweens,
                            m_platform.http,
                            m_platform.random,
                            m_platform.clock,
                            [this](const std::string& address) { openLink(address); },
                            [this] { playButtonSound(); }};
}

// Looks the panel up afresh on each call instead of keeping a pointer. Null when there is no ad
// container, no child named "container", or a behaviour of another type.
PromotionPanel* Main::promotionPanel() const {
    if (!m_shared.bigAdContainer) return nullptr;
    Clip::Ptr container = m_shared.bigAdContainer->child("container");
    return container ? dynamic_cast<PromotionPanel*>(container->behaviour()) : nullptr;
}

// An empty result means there is no panel to ask, which differs from a panel reporting false.
std::optional<bool> Main::promotionOnline() const {
    if (PromotionPanel* panel = promotionPanel()) return panel->online();
    return std::nullopt;
}

void Main::onNetworkChange() {
    if (PromotionPanel* panel = promotionPanel()) panel->initAD();
}

// The ad service: set up once at first start, on a device where it works.
void Main::setUpAds() {
    AdService& service = m_platform.ads;
    if (!service.supported()) return;
    const PromotionSettings& p = m_shared.promotion;
    const bool android = m_shared.TYPE_DEVICE == MainShared::ANDROID_DEVICE;
    service.setUnitIds(android ? p.androidBannerId : p.iosBannerId,
                       android ? p.androidInterstitialId : p.iosInterstitialId);
    // The handlers are connected before the first cacheInterstitial below, so its answer finds
    // them in place.
    m_appConnections.emplace_back(service.received.connect([this] { onAdReceived(); }));
    m_appConnections.emplace_back(service.presented.connect([this] { onInterstitialOnScreen(); }));
    m_appConnections.emplace_back(service.dismissed.connect([this] { onInterstitialClosed(); }));
    m_appConnections.emplace_back(service.leftApplication.connect([this] { onLeave(); }));
    service.cacheInterstitial();
}

// Calls after the first do nothing, so each pause and resume may call it.
void Main::addAds() {
    if (!m_platform.ads.supported() || ads.adsExiste) return;
    ads.adsExiste = true;
    m_platform.ads.showBanner();
}

void Main::showOrCacheInterstitial() {
    if (m_platform.ads.interstitialReady()) m_platform.ads.showInterstitial();
    else m_platform.ads.cacheInterstitial();
}

// The permission is used up even when no ad is ready; the request then waits in
// showInterstitialAfterLoad for onAdReceived.
void Main::showInterstitial() {
    if (!ads.canShowInterstitial || !m_platform.ads.supported()) return;
    ads.canShowInterstitial = false;
    if (m_platform.ads.interstitialReady()) {
        m_platform.ads.showInterstitial();
        return;
    }
    ads.showInterstitialAfterLoad = true;
    m_platform.ads.cacheInterstitial();
}

void Main::adStepForWin() {
    if (m_platform.ads.supported()) showOrCacheInterstitial();
}

void Main::adStepForLoss() {
    if (!m_platform.ads.supported()) return;
    // Every sixth loss since start-up.
    if (ads.interstitialTime > 4) {
        // From 0, five losses raise the count to 5; the sixth finds 5 > 4 and starts over.
        ads.interstitialTime = 0;
        showOrCacheInterstitial();
    } else {
        ads.interstitialTime += 1;
    }
}

// Leaves adsExiste false, which is how adStepForPopupClosed knows this banner was only for the
// popup.
void Main::adStepForPopup() {
    if (m_platform.ads.supported() && !ads.adsExiste) m_platform.ads.showBanner();
}

void Main::adStepForPopupClosed() {
    if (!ads.adsExiste) m_platform.ads.hideBanner();
}

void Main::onAdReceived() {
    if (!ads.showInterstitialAfterLoad) return;
    ads.showInterstitialAfterLoad = false;
    m_platform.ads.showInterstitial();
}

void Main::onInterstitialOnScreen() {
    if (ads.adsExiste) m_platform.ads.hideBanner();
}

bool Main::resultsOwed() const {
    return raceRunning() && raceState.canShowResults && (m_shared.raceFlags.gameOver || m_shared.raceFlags.levelPass);
}

void Main::onInterstitialClosed() {
    // Results only for a race that is decided and still owes them, as its countdown would give
    // them; a race in progress and the menus are left alone.
    if (resultsOwed()) {
        // gameOver is tested first, so a race with both flags set counts as lost.
        outcome.result = m_shared.raceFlags.gameOver ? "lost" : "win";
        if (outcome.result == "lost") outcome.mesaj = "Try Again";
        // Cleared so that resultsOwed turns false and a later closing does not show the results
        // again.
        raceState.canShowResults = false;
        showResults();
        stopEngineSounds();
    }
    if (ads.adsExiste) m_platform.ads.showBanner();
    m_platform.ads.cacheInterstitial();
}

void Main::onLeave() { m_platform.ads.dispose(); }

}  // namespace fw
