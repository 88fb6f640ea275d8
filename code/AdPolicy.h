#pragma once
// When the game asks the ad service for its banner and its interstitials. On a device where the
// service does not work nothing is ever asked, and the game plays the same.

#include <functional>
#include <vector>

#include "code/RunConfig.h"
#include "platform/Ads.h"
#include "platform/core/Signal.h"

namespace fw {

/// The policy's state, written into the state dump under these names.
struct AdState {
    /// The banner was started (once for the run).
    bool adsExiste = false;
    /// The race of the moment may still ask for its interstitial.
    bool canShowInterstitial = true;
    /// An interstitial was asked for before one was ready: it shows when one arrives.
    bool showInterstitialAfterLoad = false;
    /// Losses since the last interstitial a loss asked for.
    double interstitialTime = 0;

    template <typename Visit>
    void eachField(Visit&& v) const {
        v("adsExiste", adsExiste), v("canShowInterstitial", canShowInterstitial);
        v("showInterstitialAfterLoad", showInterstitialAfterLoad), v("interstitialTime", interstitialTime);
    }
};

class AdPolicy {
public:
    /// The policy over `service`, with the unit identifiers of `run`'s device type.
    AdPolicy(AdService& service, const RunConfig& run) : m_service(service), m_run(run) {}
    AdPolicy(const AdPolicy&) = delete;
    AdPolicy& operator=(const AdPolicy&) = delete;

    /// Once, at the first start: on a device where the service works, gives it the unit
    /// identifiers, listens to it and caches an interstitial. `whenClosed` runs first
    /// whenever the player closes an interstitial (the game shows results still owed).
    void setUpAds(std::function<void()> whenClosed);
    /// Starts the banner, once for the run; every later call asks nothing.
    void addAds();
    /// At the results a race's countdown shows: asks once a race (`raceStarted` allows the next);
    /// shown at once when one is ready, else as soon as one arrives.
    void showInterstitial();
    /// At the results screens: a win shows a ready interstitial or caches one; every sixth loss
    /// since the first start does the same.
    void adStepForWin();
    void adStepForLoss();
    /// The exit popup opens and closes: a device whose banner was never started shows it for the
    /// popup and hides it again.
    void adStepForPopup();
    void adStepForPopupClosed();
    /// A race starts: it may ask for its interstitial.
    void raceStarted() { m_state.canShowInterstitial = true; }
    /// The loss count starts again from nothing (the first start).
    void resetLossCount() { m_state.interstitialTime = 0; }

    const AdState& state() const { return m_state; }

private:
    void showOrCacheInterstitial();
    void onAdReceived();
    void onInterstitialOnScreen();
    void onInterstitialClosed();

    AdService& m_service;
    const RunConfig& m_run;
    AdState m_state;
    std::function<void()> m_onInterstitialClosed;
    std::vector<ScopedConnection> m_connections;
};

}  // namespace fw
