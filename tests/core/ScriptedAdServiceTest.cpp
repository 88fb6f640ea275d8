// The scripted advertising service: what the game asked, in order, and the events the script
// delivers, as the headless runner's scripts and the game's tests rely on them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/ScriptedAdService.h"

namespace fw {
namespace {

using Requests = std::vector<std::string>;

/// The names of the signals a service emits, in the order they came.
struct Heard {
    // The handlers capture this object's address, so it must stay where it is and still exist
    // whenever the service emits.
    explicit Heard(AdService& ads) {
        ads.received.connect([this] { names.push_back("received"); });
        ads.presented.connect([this] { names.push_back("presented"); });
        ads.dismissed.connect([this] { names.push_back("dismissed"); });
        ads.leftApplication.connect([this] { names.push_back("leftApplication"); });
    }
    Requests names;
};

TEST(ScriptedAdService, RecordsEveryRequestInOrderAlsoWhenUnsupported) {
    // Both kinds of device must give the same list: a request is recorded whether or not it has
    // any effect.
    for (bool supported : {true, false}) {
        SCOPED_TRACE(supported ? "supported" : "unsupported");
        ScriptedAdService ads(supported);
        ads.setReady(true);
        ads.setUnitIds("banner-1", "inter-1");
        ads.hideBanner();
        ads.cacheInterstitial();
        (void)ads.interstitialReady();
        ads.showInterstitial();
        ads.showBanner();
        ads.hideBanner();
        ads.dispose();
        // `setReady` and `interstitialReady` leave no entry, since one belongs to the script and
        // the other only asks. The first hide is listed although no banner was up.
        EXPECT_EQ(ads.requests(), (Requests{"set unit identifiers", "hide banner", "cache interstitial",
                                            "show interstitial", "show banner", "hide banner", "dispose"}));
        EXPECT_EQ(ads.bannerId(), "banner-1");
        EXPECT_EQ(ads.interstitialId(), "inter-1");
    }
}

TEST(ScriptedAdService, AShownInterstitialIsUsedUpAndStaysUntilDismissed) {
    ScriptedAdService ads(true);
    Heard heard(ads);
    EXPECT_FALSE(ads.interstitialReady());
    // Showing with nothing ready is still a request, but it puts nothing on screen.
    ads.showInterstitial();
    EXPECT_FALSE(ads.interstitialOnScreen()) << "nothing was loaded";

    ads.setReady(true);
    EXPECT_TRUE(ads.interstitialReady());
    ads.showInterstitial();
    EXPECT_TRUE(ads.interstitialOnScreen());
    // Showing consumes the readiness, so another interstitial has to be made ready before the next
    // show can succeed.
    EXPECT_FALSE(ads.interstitialReady());
    EXPECT_TRUE(heard.names.empty()) << "showing emits nothing until the script delivers it";

    ads.deliverLeft();
    EXPECT_TRUE(ads.interstitialOnScreen()) << "following the ad out does not close it";
    ads.deliverDismissed();
    EXPECT_FALSE(ads.interstitialOnScreen());
}

TEST(ScriptedAdService, AnUnsupportedDeviceShowsNothing) {
    ScriptedAdService ads(false);
    // Readiness set by the script does not override missing support; `interstitialReady` needs
    // both.
    ads.setReady(true);
    EXPECT_FALSE(ads.interstitialReady());
    ads.showInterstitial();
    ads.showBanner();
    EXPECT_FALSE(ads.interstitialOnScreen());
    EXPECT_FALSE(ads.bannerShown());
}

TEST(ScriptedAdService, EachDeliveryEmitsItsOwnSignalOnce) {
    // Each row pairs one delivery with the single name that `Heard` should record for it.
    struct Case {
        std::function<void(ScriptedAdService&)> deliver;
        const char* signal;
    } cases[] = {
        {[](ScriptedAdService& a) { a.deliverReceived(); }, "received"},
        {[](ScriptedAdService& a) { a.deliverPresented(); }, "presented"},
        {[](ScriptedAdService& a) { a.deliverDismissed(); }, "dismissed"},
        {[](ScriptedAdService& a) { a.deliverLeft(); }, "leftApplication"},
    };
    for (auto& c : cases) {
        // A new service and listener for each row keep names from earlier rows out of the
        // comparison.
        ScriptedAdService ads(true);
        Heard heard(ads);
        c.deliver(ads);
        // Comparing the whole list catches a missing signal, a repeated one and an extra one
        // alike.
        EXPECT_EQ(heard.names, Requests{c.signal});
        EXPECT_TRUE(ads.requests().empty()) << c.signal << ": a delivery is not a request";
    }
}

TEST(ScriptedAdService, AReceivedInterstitialIsReadyWhenItsHandlersRun) {
    ScriptedAdService ads(true);
    bool readyInHandler = false;
    // The handler asks during the emission, so the service has to become ready before it emits;
    // the opposite order would leave this false. No `setReady` call is made, so the delivery alone
    // must bring the readiness.
    ads.received.connect([&] { readyInHandler = ads.interstitialReady(); });
    ads.deliverReceived();
    EXPECT_TRUE(readyInHandler);
}

TEST(ScriptedAdService, TheBannerShowsFromShowUntilHideOrDispose) {
    ScriptedAdService ads(true);
    EXPECT_FALSE(ads.bannerShown());
    ads.showBanner();
    EXPECT_TRUE(ads.bannerShown());
    ads.hideBanner();
    EXPECT_FALSE(ads.bannerShown());
    // Puts the banner and an interstitial up together, so that the single `dispose` below has both
    // to take down.
    ads.showBanner();
    ads.setReady(true);
    ads.showInterstitial();
    ads.dispose();
    EXPECT_FALSE(ads.bannerShown());
    EXPECT_FALSE(ads.interstitialOnScreen());
}

}  // namespace
}  // namespace fw
