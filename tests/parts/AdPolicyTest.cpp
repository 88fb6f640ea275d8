// The ad policy on its own, over the scripted ad service: no game root, no screens.

#include "code/AdPolicy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/ScriptedAdService.h"

namespace fw {
namespace {

using Requests = std::vector<std::string>;

// Joins a policy to a scripted service that logs each request as text. Tests call the policy or
// deliver a service event, then compare what `fresh` returns.
struct PolicyOnItsOwn {
    explicit PolicyOnItsOwn(bool supported, const char* device = RunConfig::ANDROID_DEVICE) : service(supported) {
        // Set after `policy` was built from `run`, so the cases for the two device types hold only
        // if the policy looks the type up later.
        run.TYPE_DEVICE = device;
    }
    /// The requests made since the last call.
    Requests fresh() {
        // The service's log is only read, never cleared; `seen` marks how far earlier calls got.
        // Calling this and ignoring the result discards the set-up requests.
        const Requests& all = service.requests();
        Requests out(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return out;
    }
    // `run` and `service` must stay declared above `policy`, which is constructed from them.
    RunConfig run;
    ScriptedAdService service;
    AdPolicy policy{service, run};
    std::size_t seen = 0;
    int closedHeard = 0;
};

TEST(AdPolicy, SetsUpTheUnitsOfItsDeviceTypeAndStartsTheBannerOnce) {
    struct Case {
        bool supported;
        const char* device;
        Requests atSetUp;
        const char* bannerId;
    } cases[] = {
        {true, RunConfig::ANDROID_DEVICE, {"set unit identifiers", "cache interstitial"},
         "ca-app-pub-0000000000000136/1000000001"},
        {true, RunConfig::iOS_DEVICE, {"set unit identifiers", "cache interstitial"},
         "ca-app-pub-0000000000000136/2000000001"},
        {false, RunConfig::ANDROID_DEVICE, {}, ""},
    };
    for (const Case& c : cases) {
        PolicyOnItsOwn p(c.supported, c.device);
        p.policy.setUpAds({});
        EXPECT_EQ(p.fresh(), c.atSetUp) << c.device << c.supported;
        EXPECT_EQ(p.service.bannerId(), c.bannerId) << c.device << c.supported;
        // Three calls must leave a single "show banner" in the log, or nothing on an unsupported
        // device.
        for (int i = 0; i < 3; ++i) p.policy.addAds();
        EXPECT_EQ(p.fresh(), c.supported ? Requests{"show banner"} : Requests{}) << c.device << c.supported;
        EXPECT_EQ(p.policy.state().adsExiste, c.supported);
    }
}

TEST(AdPolicy, EverySixthLossAsksAndAWinAsksEachTime) {
    PolicyOnItsOwn p(true);
    p.policy.setUpAds({});
    p.fresh();
    // The counter after each loss: the sixth asks for an interstitial and goes back to 0, and the
    // seventh starts again at 1.
    const double expectedCounter[] = {1, 2, 3, 4, 5, 0, 1};
    for (int loss = 0; loss < 7; ++loss) {
        // Falls between the second and third loss, so the third must still bring the counter from
        // 2 to 3.
        if (loss == 2) {
            p.policy.adStepForWin();  // a win between losses does not touch the counter
            EXPECT_EQ(p.fresh(), Requests{"cache interstitial"});
        }
        p.policy.adStepForLoss();
        EXPECT_EQ(p.policy.state().interstitialTime, expectedCounter[loss]) << "loss " << loss + 1;
        EXPECT_EQ(p.fresh(), loss == 5 ? Requests{"cache interstitial"} : Requests{}) << "loss " << loss + 1;
    }
    // Until here no interstitial was ready, so asking led to caching one; a ready one is shown at
    // once.
    p.service.setReady(true);
    p.policy.adStepForWin();
    EXPECT_EQ(p.fresh(), Requests{"show interstitial"}) << "a ready one shows";
    // The seventh loss left the counter at 1, so the reset has something to clear.
    p.policy.resetLossCount();
    EXPECT_EQ(p.policy.state().interstitialTime, 0);
}

TEST(AdPolicy, ARaceAsksOnceAndAnUnreadyInterstitialShowsWhenItArrives) {
    PolicyOnItsOwn p(true);
    p.policy.setUpAds({});
    p.fresh();
    // With nothing ready the policy asks for one to be cached and remembers to show it on arrival.
    // That still uses up the race's one request, so the second call below adds nothing.
    p.policy.showInterstitial();
    EXPECT_EQ(p.fresh(), Requests{"cache interstitial"});
    EXPECT_TRUE(p.policy.state().showInterstitialAfterLoad);
    p.policy.showInterstitial();
    EXPECT_EQ(p.fresh(), Requests{}) << "once a race";
    p.service.deliverReceived();
    EXPECT_EQ(p.fresh(), Requests{"show interstitial"});
    EXPECT_FALSE(p.policy.state().showInterstitialAfterLoad);
    p.service.deliverReceived();
    EXPECT_EQ(p.fresh(), Requests{}) << "a second arrival finds nothing remembered";

    // A new race lifts the once-a-race limit, and this time the ready interstitial is shown
    // without waiting.
    p.policy.raceStarted();
    p.service.setReady(true);
    p.policy.showInterstitial();
    EXPECT_EQ(p.fresh(), Requests{"show interstitial"}) << "the next race asks again";
}

TEST(AdPolicy, AClosedInterstitialTellsTheGameFirstThenBringsTheBannerBack) {
    PolicyOnItsOwn p(true);
    p.policy.setUpAds([&p] {
        // The callback asks the service directly, so its request enters the log where the callback
        // ran. Of the two "show banner" entries expected below, one is from here and the other
        // from the policy, with the next interstitial cached last.
        ++p.closedHeard;
        p.service.showBanner();  // stands for what the game asks while it shows its results
    });
    p.policy.addAds();
    p.fresh();
    p.service.deliverPresented();
    EXPECT_EQ(p.fresh(), Requests{"hide banner"});
    p.service.deliverDismissed();
    EXPECT_EQ(p.closedHeard, 1);
    EXPECT_EQ(p.fresh(), (Requests{"show banner", "show banner", "cache interstitial"}));
    p.service.deliverLeft();
    EXPECT_EQ(p.fresh(), Requests{"dispose"});
}

TEST(AdPolicy, TheExitPopupShowsTheBannerOnlyWhereItWasNeverStarted) {
    // A banner already started is left alone by both opening and closing. On an unsupported device
    // opening asks nothing, yet closing still asks to hide the banner.
    struct Case {
        bool supported, bannerStarted;
        Requests onOpen, onClose;
    } cases[] = {
        {true, true, {}, {}},
        {true, false, {"show banner"}, {"hide banner"}},
        {false, false, {}, {"hide banner"}},
    };
    for (const Case& c : cases) {
        PolicyOnItsOwn p(c.supported);
        p.policy.setUpAds({});
        if (c.bannerStarted) p.policy.addAds();
        p.fresh();
        p.policy.adStepForPopup();
        EXPECT_EQ(p.fresh(), c.onOpen) << c.supported << c.bannerStarted;
        p.policy.adStepForPopupClosed();
        EXPECT_EQ(p.fresh(), c.onClose) << c.supported << c.bannerStarted;
    }
}

TEST(AdPolicy, AnUnsupportedDeviceIsAskedNothingAndCountsNoLoss) {
    PolicyOnItsOwn p(false);
    p.policy.setUpAds([&p] { ++p.closedHeard; });
    // Seven losses are one more than it takes to trigger a request on a supported device.
    for (int i = 0; i < 7; ++i) p.policy.adStepForLoss();
    p.policy.adStepForWin();
    p.policy.showInterstitial();
    // The dismissal must not reach the game's callback either, which `closedHeard` checks.
    p.service.deliverDismissed();
    EXPECT_EQ(p.fresh(), Requests{});
    EXPECT_EQ(p.policy.state().interstitialTime, 0);
    EXPECT_EQ(p.closedHeard, 0);
}

}  // namespace
}  // namespace fw
