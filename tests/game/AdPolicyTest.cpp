#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;
using Requests = std::vector<std::string>;

struct AdGame {
    explicit AdGame(bool supported, const char* device = "android")
        : g([&](SimOptions& o) {
              o.adsSupported = supported;
              o.device = device;
          }) {
        g.toTitle();
    }
    ScriptedAdService& ads() { return g.runner->ads(); }
    /// The requests made since the last call.
    Requests newRequests() {
        const Requests& all = ads().requests();
        Requests fresh(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return fresh;
    }
    /// Starts a race of `level` and lets it end as lost or won, through the race's own countdown.
    void raceAndEnd(double level, bool win) {
        g.game().playGame(level, false);
        g.frames(5);
        if (win) g.shared().raceFlags.levelPass = true;
        else g.shared().raceFlags.gameOver = true;
        g.frames(40);
    }
    SimGame g;
    std::size_t seen = 0;
};

TEST(AdPolicy, FirstStartSetsUpTheServiceOfTheDeviceTypeAndStartsTheBannerOnce) {
    struct Case {
        bool supported;
        const char* device;
        Requests atTitle;
        const char* bannerId;
    } cases[] = {
        {true, "android", {"set unit identifiers", "cache interstitial", "show banner"},
         "ca-app-pub-0000000000000136/1000000001"},
        {true, "ios", {"set unit identifiers", "cache interstitial", "show banner"},
         "ca-app-pub-0000000000000136/2000000001"},
        {false, "android", {}, ""},
    };
    for (const Case& c : cases) {
        AdGame a(c.supported, c.device);
        const std::string label = std::string(c.device) + (c.supported ? " supported" : " unsupported");
        EXPECT_EQ(a.newRequests(), c.atTitle) << label;
        EXPECT_EQ(a.ads().bannerId(), c.bannerId) << label;
        EXPECT_EQ(a.g.game().adPolicy().state().adsExiste, c.supported) << label;
        // Every later moment of the banner changes nothing.
        a.g.run("click TitleScreen.playTitle\nclick Instructions.playInstr\nstart 1\nclick Interfata.pauseBtn\n"
                "click Pauza.restarted\nclick Interfata.reset\n");
        EXPECT_EQ(a.newRequests(), Requests{}) << label;
    }
}

TEST(AdPolicy, AWinShowsAReadyInterstitialAtTheResultsThenTheBannerComesBack) {
    AdGame a(true);
    a.newRequests();
    a.ads().setReady(true);
    a.raceAndEnd(1, true);
    EXPECT_TRUE(a.g.showing("Win"));
    EXPECT_EQ(a.g.game().progress.selectableLevel, 2);
    // The results' request shows it; the race's own request then finds none ready and asks again.
    EXPECT_EQ(a.newRequests(), (Requests{"show interstitial", "cache interstitial"}));
    EXPECT_TRUE(a.g.game().adPolicy().state().showInterstitialAfterLoad);
    a.g.run("ad presented\n");
    EXPECT_EQ(a.newRequests(), Requests{"hide banner"});
    a.g.run("ad dismissed\n");
    EXPECT_EQ(a.newRequests(), (Requests{"show banner", "cache interstitial"}));
    // The results were owed no more: the win screen stands alone, shown once.
    EXPECT_EQ(a.g.screens(), std::vector<std::string>{"Win"});
}

TEST(AdPolicy, EverySixthLossAsksAtTheResultsAndEveryRaceAsksOnce) {
    AdGame a(true);
    a.newRequests();
    const double expectedCounter[] = {1, 2, 3, 4, 5, 0, 1};
    for (int loss = 0; loss < 7; ++loss) {
        if (loss == 2) a.raceAndEnd(1, true);  // a win between losses does not touch the counter
        a.newRequests();
        a.raceAndEnd(1, false);
        ASSERT_TRUE(a.g.showing("Lost")) << loss;
        EXPECT_EQ(a.g.game().adPolicy().state().interstitialTime, expectedCounter[loss]) << "loss " << loss + 1;
        // Nothing is ready: the results' request (sixth loss only) and the race's both cache one.
        const Requests expected = loss == 5 ? Requests{"cache interstitial", "cache interstitial"}
                                            : Requests{"cache interstitial"};
        EXPECT_EQ(a.newRequests(), expected) << "loss " << loss + 1;
    }
}

TEST(AdPolicy, ARememberedInterstitialShowsWhenReceivedWhereverThePlayerIs) {
    AdGame a(true);
    a.raceAndEnd(1, false);
    ASSERT_TRUE(a.g.game().adPolicy().state().showInterstitialAfterLoad);
    a.g.run("click Lost.restart\n");
    a.g.frames(10);
    ASSERT_TRUE(a.g.game().raceRunning());
    a.newRequests();
    a.g.run("ad received\n");
    EXPECT_EQ(a.newRequests(), Requests{"show interstitial"});
    EXPECT_FALSE(a.g.game().adPolicy().state().showInterstitialAfterLoad);
    a.g.run("ad received\n");
    EXPECT_EQ(a.newRequests(), Requests{}) << "a second arrival finds nothing remembered";
}

TEST(AdPolicy, ADismissalNeverEndsARaceInProgressNorShowsResultsOnAMenu) {
    AdGame a(true);
    // The last race's result is a win still stored; a dismissal during the next race must not
    // replay it (which would unlock a level).
    a.raceAndEnd(1, true);
    a.g.run("click Win.nextLevel\nstart 2\n");
    a.g.frames(10);
    const double unlocked = a.g.game().progress.selectableLevel;
    a.g.run("ad dismissed\n");
    a.g.frames(2);
    EXPECT_TRUE(a.g.game().raceRunning());
    EXPECT_TRUE(a.g.showing("Interfata"));
    EXPECT_FALSE(a.g.showing("Win"));
    EXPECT_EQ(a.g.game().progress.selectableLevel, unlocked);

    // Left through the pause screen's menu button, the race owes nothing either.
    a.g.run("click Interfata.pauseBtn\nclick Pauza.meniu\nad dismissed\n");
    EXPECT_EQ(a.g.screens(), std::vector<std::string>{"TitleScreen"});

    // A decided race whose countdown is still running gets its results from the dismissal.
    a.g.game().playGame(2, false);
    a.g.frames(5);
    a.g.shared().raceFlags.gameOver = true;
    a.g.frames(3);
    a.g.run("ad dismissed\n");
    EXPECT_FALSE(a.g.game().raceRunning());
    EXPECT_EQ(a.g.screens(), std::vector<std::string>{"Lost"});
    a.g.frames(40);
    EXPECT_EQ(a.g.screens(), std::vector<std::string>{"Lost"}) << "the results come once";
}

TEST(AdPolicy, LeftRacesAskForNothingAndLeavingTheGameDisposesTheService) {
    AdGame a(true);
    a.g.run("start 1\n");
    a.g.frames(5);
    a.g.run("click Interfata.reset\n");
    a.g.frames(5);
    a.g.run("click Interfata.pauseBtn\nclick Pauza.meniu\n");
    a.newRequests();
    a.g.frames(60);
    EXPECT_EQ(a.newRequests(), Requests{});
    a.g.run("ad left\n");
    EXPECT_EQ(a.newRequests(), Requests{"dispose"});
}

TEST(AdPolicy, TheExitPopupAsksOnlyWhatItsDeviceCalls) {
    struct Case {
        bool supported;
        Requests onBack, onNo;
    } cases[] = {
        {true, {}, {}},  // the banner was started at the title
        {false, {}, {"hide banner"}},
    };
    for (const Case& c : cases) {
        AdGame a(c.supported);
        a.newRequests();
        a.g.run("key down Back\n");
        EXPECT_EQ(a.newRequests(), c.onBack) << c.supported;
        a.g.run("click ExitPopup.noBtn\n");
        EXPECT_EQ(a.newRequests(), c.onNo) << c.supported;
    }
}

TEST(AdPolicy, AnUnsupportedDeviceRacesAsASupportedOneWithoutAnyRequest) {
    AdGame a(false);
    for (bool win : {false, true, false}) a.raceAndEnd(1, win);
    EXPECT_EQ(a.newRequests(), Requests{});
    EXPECT_EQ(a.g.game().adPolicy().state().interstitialTime, 0);
    EXPECT_EQ(a.g.screens(), std::vector<std::string>{"Lost"});
}

}  // namespace
}  // namespace fw
