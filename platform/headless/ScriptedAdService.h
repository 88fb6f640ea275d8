#pragma once
// The advertising service of the scripted runner and the tests: it records what the game asks of
// it and delivers the service's events only when the script says so.

#include <string>
#include <vector>

#include "platform/Ads.h"

namespace fw {

class ScriptedAdService : public AdService {
public:
    explicit ScriptedAdService(bool supported) : m_supported(supported) {}

    bool supported() const override { return m_supported; }
    void setUnitIds(const std::string& bannerId, const std::string& interstitialId) override;
    void cacheInterstitial() override;
    /// What the script last said (setReady, deliverReceived), until a show uses it up; always
    /// false on an unsupported device.
    bool interstitialReady() const override { return m_supported && m_ready; }
    /// Puts a ready interstitial on screen and uses it up; emits nothing (deliverPresented does).
    void showInterstitial() override;
    void showBanner() override;
    void hideBanner() override;
    void dispose() override;

    /// Every request in the order asked, also on an unsupported device: "set unit identifiers",
    /// "cache interstitial", "show interstitial", "show banner", "hide banner", "dispose".
    /// Queries are not requests.
    const std::vector<std::string>& requests() const { return m_requests; }

    void setReady(bool ready) { m_ready = ready; }
    /// The cached interstitial has loaded: it becomes ready, then `received` is emitted.
    void deliverReceived();
    void deliverPresented() { presented.emit(); }
    /// The player closed the interstitial: it leaves the screen, then `dismissed` is emitted.
    void deliverDismissed();
    void deliverLeft() { leftApplication.emit(); }

    /// What a player would see; an unsupported device never shows anything.
    bool bannerShown() const { return m_bannerShown; }
    bool interstitialOnScreen() const { return m_interstitialOnScreen; }
    /// The identifiers last set, also on an unsupported device.
    std::string bannerId() const { return m_bannerId; }
    std::string interstitialId() const { return m_interstitialId; }

private:
    bool m_supported;
    bool m_ready = false;
    bool m_bannerShown = false;
    bool m_interstitialOnScreen = false;
    std::string m_bannerId;
    std::string m_interstitialId;
    std::vector<std::string> m_requests;
};

}  // namespace fw
