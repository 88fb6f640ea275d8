#pragma once
// The advertising service the game only calls: a banner at the bottom centre and full-screen
// interstitials. Requests on an unsupported device do nothing.

#include <string>

#include "platform/core/Signal.h"

namespace fw {

class AdService {
public:
    virtual ~AdService() = default;
    /// The service works on this device.
    virtual bool supported() const = 0;
    virtual void setUnitIds(const std::string& bannerId, const std::string& interstitialId) = 0;
    /// Starts loading an interstitial in the background; `received` follows when it has loaded.
    virtual void cacheInterstitial() = 0;
    virtual bool interstitialReady() const = 0;
    /// Shows the loaded interstitial full-screen; `presented` follows.
    virtual void showInterstitial() = 0;
    virtual void showBanner() = 0;
    virtual void hideBanner() = 0;
    virtual void dispose() = 0;

    Signal<> received;          ///< a cached interstitial finished loading
    Signal<> presented;         ///< the interstitial is on screen
    Signal<> dismissed;         ///< the player closed it
    Signal<> leftApplication;   ///< the player followed it out of the game
};

/// The service of a device without advertising: unsupported, every request ignored.
class NoAdService : public AdService {
public:
    bool supported() const override { return false; }
    void setUnitIds(const std::string&, const std::string&) override {}
    void cacheInterstitial() override {}
    bool interstitialReady() const override { return false; }
    void showInterstitial() override {}
    void showBanner() override {}
    void hideBanner() override {}
    void dispose() override {}
};

}  // namespace fw
