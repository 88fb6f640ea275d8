// The promotion panel, the small boxes and the online gate, against a real feed server on
// 127.0.0.1 with the real HTTP client.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "code/Bike.h"
#include "code/Main.h"
#include "screens/BigAdContainerHolder.h"
#include "screens/mobileSmallAd.h"
#include "tests/game/PromotionServer.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::promotionServer;
using testing::SimGame;

/// A feed whose big panel and small boxes show the given picture addresses (`{{BASE}}` is the
/// server); each picture's link is "https://games.frostwheel.example/<list><index>".
std::string feedOf(const std::vector<std::string>& big, const std::vector<std::string>& mini = {},
                   const std::string& delay = "5") {
    // Numbers the pictures from 0 for their links and from 200 for their IDs, so the second big
    // picture has ID 201 and a link ending in big1. The addresses go in unescaped and must be fit
    // for an XML attribute.
    auto images = [](const std::vector<std::string>& urls, const std::string& list) {
        std::string out;
        for (std::size_t i = 0; i < urls.size(); ++i)
            out += "<image ID=\"" + std::to_string(200 + i) + "\" URL=\"" + urls[i] +
                   "\" LINK=\"https://games.frostwheel.example/" + list + std::to_string(i) + "\"/>";
        return out;
    };
    // Big pictures go under ads and small ones under miniads, which alone carries the delay in
    // seconds. The TYPE has to be android: a later test serves a list marked ios, and no picture
    // is taken from it.
    return "<promotions><ads><ad TYPE=\"android\" ACTIVE=\"true\"><cat NAME=\"car-bike\">" + images(big, "big") +
           "</cat></ad></ads><miniads><ad TYPE=\"android\" ACTIVE=\"true\" DELAY=\"" + delay +
           "\"><cat NAME=\"car-bike\">" + images(mini, "mini") + "</cat></ad></miniads></promotions>";
}

const std::string BIG = "{{BASE}}/png/450x350";
const std::string MINI = "{{BASE}}/png/254x194";

/// A game that fetches the feed of its own case from the local server.
struct PromoGame {
    // The lambda sets the options the game is made with. A netTimeout of 0 leaves the limits
    // already in them; 1 caps both the feed and the picture requests at one second.
    explicit PromoGame(const std::string& feedServer, double netTimeout = 0) : g([&](SimOptions& o) {
        testing::useFeed(o, feedServer);
        if (netTimeout > 0) o.net.text.totalTimeoutS = o.net.picture.totalTimeoutS = netTimeout;
    }) {
        g.toTitle();
    }
    /// Lets every request under way end and the game hear of it, twice: the feed, then its pictures.
    void settle() { g.run("settle\ntick 1\nsettle\ntick 1\n"); }
    // Gives the live fields, so a reference kept across run() shows later changes.
    const BigAdContainerHolder::Fields& panel() { return g.panel().fields(); }
    bool panelOpen() { return g.panel().isOpen(); }
    Clip& panelClip() { return *g.stage().root().find("mobileBigAd.container"); }
    SimGame g;
};

// A network change starts a second fetch and drops isOnline at once, until that one is answered
// too. The first wait can be observed because lateFeed() holds the answer back until the title is
// up.
TEST(PromotionPanel, FeedRequestsHaveFourDigitNumbersAndTheGameIsOfflineMeanwhile) {
    PromoGame p(promotionServer().lateFeed("address", feedOf({BIG})));
    const std::regex request("http://127\\.0\\.0\\.1:[0-9]+/slow/400/address/reclm/mobilegames\\.xml\\?([0-9]{4})");
    std::smatch m;
    const std::string first = p.panel().feedRequest;
    ASSERT_TRUE(std::regex_match(first, m, request)) << first;
    EXPECT_GE(std::stoi(m[1]), 1000);
    EXPECT_FALSE(p.panel().isOnline);
    p.settle();
    EXPECT_TRUE(p.panel().isOnline);
    p.g.run("network change\n");
    EXPECT_FALSE(p.panel().isOnline) << "a fetch under way counts as offline";
    EXPECT_NE(p.panel().feedRequest, first) << "each fetch draws its own number";
    p.settle();
    EXPECT_TRUE(p.panel().isOnline);
}

// Follows _next, the index of the picture the panel will show, from wherever it starts. Four
// closes over three pictures pass the end of the list: from 2 the order is 0, 1, 2, 0.
TEST(PromotionPanel, ThreePicturesThatLoadParkThePanelAndEachCloseShowsTheNextOne) {
    PromoGame p(promotionServer().feed("three", feedOf({BIG, BIG, BIG})));
    p.settle();
    const BigAdContainerHolder::Fields& panel = p.panel();
    ASSERT_TRUE(panel.isInit);
    const RunConfig& s = p.g.shared().run;
    // Parked means one scaled stage width to the left, so x runs from -STAGEWIDTHScale when closed
    // to 0 when open.
    EXPECT_EQ(p.panelClip().x(), -s.STAGEWIDTHScale) << "parked";
    EXPECT_EQ(p.panelClip().child("bg")->x(), -s.STAGEOFFSETTO0) << "the art follows the screen's edge";
    EXPECT_TRUE(p.panelClip().child("openBtn")->visible());
    EXPECT_FALSE(p.panelClip().child("closeBtn")->visible());
    int shown = panel._next;
    ASSERT_GE(shown, 0);
    ASSERT_LT(shown, 3);
    for (int close = 0; close < 4; ++close) {
        p.g.run("click mobileBigAd.container.openBtn\nwait 400\n");
        EXPECT_TRUE(p.panelOpen());
        EXPECT_EQ(p.panelClip().x(), 0) << "open";
        // The link in _text is that of the picture on view, here the one with index shown; by the
        // time the panel has closed, _next has gone on by one, modulo 3.
        EXPECT_EQ(panel._text, "https://games.frostwheel.example/big" + std::to_string(shown));
        p.g.run("click mobileBigAd.container.closeBtn\nwait 400\n");
        EXPECT_FALSE(p.panelOpen());
        EXPECT_EQ(p.panelClip().x(), -s.STAGEWIDTHScale) << "parked again";
        shown = (shown + 1) % 3;
        EXPECT_EQ(panel._next, shown) << "after close " << close + 1;
    }
    // Clicked open while it slides out, it turns back from where it is.
    p.g.run("click mobileBigAd.container.openBtn\nwait 400\nclick mobileBigAd.container.closeBtn\ntick 4\n");
    const double midway = p.panelClip().x();
    EXPECT_LT(midway, 0);
    EXPECT_GT(midway, -s.STAGEWIDTHScale);
    p.g.run("click mobileBigAd.container.openBtn\ntick 1\n");
    EXPECT_GT(p.panelClip().x(), midway);
    p.g.run("wait 400\n");
    EXPECT_EQ(p.panelClip().x(), 0);
}

// The bad picture stands between two good ones, and one failure is enough to leave the whole panel
// unset and hidden. The feed itself was answered, so isOnline is true all the same. Each round
// writes the bad feed again, because the round before ended by replacing it with a good one.
TEST(PromotionPanel, APictureThatFailsToLoadKeepsThePanelUnsetTillAWholeSetArrives) {
    for (const std::string bad : {"{{BASE}}/status/404", "{{BASE}}/png-truncated", "{{BASE}}/png-declared/5000x10",
                                  "file:///etc/passwd", "{{BASE}}/big/9000000"}) {
        const std::string server = promotionServer().feed("one-bad", feedOf({BIG, bad, BIG}));
        PromoGame p(server);
        p.settle();
        EXPECT_TRUE(p.panel().isOnline) << bad;
        EXPECT_FALSE(p.panel().isInit) << bad;
        EXPECT_FALSE(p.panelClip().visible()) << bad;
        promotionServer().feed("one-bad", feedOf({BIG, BIG, BIG}));
        p.g.run("network change\n");
        p.settle();
        EXPECT_TRUE(p.panel().isInit) << bad;
        EXPECT_TRUE(p.panelClip().visible()) << bad;
    }
}

// An answer that is no raster picture counts as loaded, unlike a failed one, so the set is
// complete and isInit is true. The click on the empty area must open the link in _text.
TEST(PromotionPanel, NonPictureContentTakesItsTurnAsAnEmptyAreaThatOpensItsLink) {
    PromoGame p(promotionServer().feed("not-raster", feedOf({"{{BASE}}/svg", "{{BASE}}/html"})));
    p.settle();
    ASSERT_TRUE(p.panel().isInit);
    p.g.run("click mobileBigAd.container.openBtn\nwait 400\nclick mobileBigAd.container.container.ad\n");
    EXPECT_EQ(p.g.game().links.opened, std::vector<std::string>{p.panel()._text});
    EXPECT_EQ(p.g.runner->host().openedUrls(), p.g.game().links.opened);
}

// The online flag follows the answer to the request, not its content: malformed XML and a feed
// with no matching list count as online, a missing page and a silent server as offline. In none of
// them is the panel set up.
TEST(PromotionPanel, AFeedThatFailsOrCannotBeReadChangesNothingButTheOnlineFlag) {
    struct Case {
        std::string server;
        bool online;
    } cases[] = {
        {promotionServer().feed("malformed", "<promotions><ads><ad TYPE=\"android\""), true},
        {promotionServer().feed("no-match", "<promotions><ads><ad TYPE=\"ios\" ACTIVE=\"true\"><cat NAME=\"car-bike\">"
                                            "<image ID=\"1\" URL=\"{{BASE}}/png/450x350\" LINK=\"https://a.example/\"/>"
                                            "</cat></ad></ads></promotions>"),
         true},
        {promotionServer().server->base() + "/nowhere", false},
        {promotionServer().server->base() + "/slow/60000/nowhere", false},  // a server that never answers
    };
    for (const Case& c : cases) {
        // Limits each request to 1 s, so the server that would wait 60 s ends as a failure instead
        // of holding up settle().
        PromoGame p(c.server, 1);
        const long before = p.g.runner->host().ticks();
        p.g.run("wait 2000\n");
        // 2000 ms at 30 ticks a second make 60 ticks, whether or not a request is pending.
        EXPECT_EQ(p.g.runner->host().ticks() - before, 60) << "the game never waits for the network: " << c.server;
        p.settle();
        EXPECT_EQ(p.panel().isOnline, c.online) << c.server;
        EXPECT_FALSE(p.panel().isInit) << c.server;
        EXPECT_EQ(p.panel()._total, 0) << c.server;
        EXPECT_FALSE(p.panelClip().visible()) << c.server;
    }
}

// With the feed's folder removed the next fetch fails with a 404. Of the values checked here only
// isOnline may change: the panel stays open on the same picture, with both entries of the old
// list.
TEST(PromotionPanel, AFailedFetchAfterASetUpKeepsThePanelAsItWas) {
    PromoGame p(promotionServer().feed("then-gone", feedOf({BIG, BIG})));
    p.settle();
    ASSERT_TRUE(p.panel().isInit);
    p.g.run("click mobileBigAd.container.openBtn\nwait 400\n");
    const int shown = p.panel()._next;
    promotionServer().remove("then-gone");
    p.g.run("network change\n");
    EXPECT_TRUE(p.panelOpen()) << "a network change leaves the panel open";
    p.settle();
    EXPECT_FALSE(p.panel().isOnline);
    EXPECT_EQ(p.panel()._next, shown);
    EXPECT_EQ(p.panelClip().x(), 0);
    EXPECT_EQ(p.panel()._total, 2);
}

// The check is made when a level starts. A refusal shows NoInternetScreen and leaves currentLevel
// as it was, 1 at first and 6 later on, while level 5 starts without any answer from the feed.
TEST(OnlineGate, TheLevelsAboveFiveStartOnlyWhileTheFeedIsOnline) {
    PromoGame p(promotionServer().lateFeed("gate", feedOf({BIG})));
    // Before the first answer the game is offline.
    p.g.run("start 6\n");
    EXPECT_EQ(p.g.screens(), std::vector<std::string>{"NoInternetScreen"});
    EXPECT_EQ(p.g.shared().currentLevel, 1);
    EXPECT_FALSE(p.g.game().raceRunning());
    p.g.run("click NoInternetScreen.playMenuNoInternet\n");
    EXPECT_EQ(p.g.screens(), std::vector<std::string>{"SelectLevel"});
    p.g.run("start 5\n");
    EXPECT_TRUE(p.g.game().raceRunning()) << "the first five levels always start";

    p.settle();
    p.g.run("start 6\n");
    EXPECT_TRUE(p.g.game().raceRunning());
    EXPECT_EQ(p.g.shared().currentLevel, 6);

    // The server goes away and the network changes: the running race rides on, the next start
    // of a later level is refused.
    promotionServer().remove("gate");
    p.g.run("network change\n");
    // The failed answer has to arrive first, so that the refusal below comes from a fetch that
    // ended and not from one under way, which counts as offline as well.
    p.settle();
    EXPECT_TRUE(p.g.game().raceRunning());
    p.g.run("start 7\n");
    EXPECT_TRUE(p.g.showing("NoInternetScreen"));
    EXPECT_EQ(p.g.shared().currentLevel, 6);
}

TEST(PromotionPanel, AnOpenPanelFreezesTheRaceAndTheTimeItWasOpenCountsAfterwards) {
    PromoGame p(promotionServer().feed("freeze", feedOf({BIG})));
    p.settle();
    p.g.run("start 2\nkey down Up\ntick 30\n");
    Main& game = p.g.game();
    auto bikeX = [&] { return game.shared().race.masina->bodyB->position().x; };
    p.g.run("click mobileBigAd.container.openBtn\ntick 1\n");
    // Noted one tick after the click, when the panel already holds the race. The 90 ticks that
    // follow are 3 s at 30 a second, the 3000 ms looked for below.
    const double x = bikeX(), raceTime = game.raceState.gameTime;
    p.g.run("tick 90\n");
    EXPECT_EQ(bikeX(), x);
    EXPECT_EQ(game.raceState.gameTime, raceTime);
    p.g.run("click mobileBigAd.container.closeBtn\ntick 1\n");
    EXPECT_GE(game.raceState.gameTime - raceTime, 3000) << "the three seconds open are not left out";
    p.g.run("tick 10\n");
    EXPECT_GT(bikeX(), x);
}

/// The small box of the level-select screen, shown after the feed (and its pictures) arrived.
struct BoxGame : PromoGame {
    using PromoGame::PromoGame;
    // Goes from the title through the instructions. The box is part of SelectLevel, so boxClip(),
    // box() and boxHidden() can be called only after this.
    void toLevelSelect() { g.run("click TitleScreen.playTitle\nclick Instructions.playInstr\n"); }
    Clip& boxClip() { return *g.game().root().find("SelectLevel.miniAd"); }
    mobileSmallAd& box() { return *boxClip().behaviourAs<mobileSmallAd>(); }
    bool boxHidden() { return !boxClip().child("adHolder")->visible(); }
};

// A delay of 5 s leaves the picture alone at 4900 ms and changes it by 5000 ms. The first round of
// the loop checks that change and the other four wait 5 s each; five changes over four pictures
// wrap round, as from 3 to 0, 1, 2, 3, 0.
TEST(SmallPromotion, FourPicturesStartAtARandomOneAndMoveOnEachDelayWrappingRound) {
    BoxGame b(promotionServer().feed("four", feedOf({BIG}, {MINI, MINI, MINI, MINI}, "5")));
    b.settle();
    b.toLevelSelect();
    ASSERT_FALSE(b.boxHidden());
    int shown = b.box()._next;
    b.g.run("wait 4900\n");
    EXPECT_EQ(b.box()._next, shown) << "not yet";
    b.g.run("wait 100\n");
    for (int change = 0; change < 5; ++change) {
        if (change > 0) b.g.run("wait 5000\n");
        shown = (shown + 1) % 4;
        EXPECT_EQ(b.box()._textMiniAd, "https://games.frostwheel.example/mini" + std::to_string(shown));
        EXPECT_EQ(b.box()._next, shown) << "change " << change + 1;
    }
    b.g.run("click SelectLevel.miniAd.adHolder\n");
    EXPECT_EQ(b.g.game().links.opened.back(), b.box()._textMiniAd);
}

// The box comes up with the feed read but its pictures still loading. It stays hidden even when
// they are in, until its own 2 s timer ticks, and 2100 ms cover that tick. With three pictures it
// then shows; with a single one it stays hidden.
TEST(SmallPromotion, ABoxShownBeforeItsPicturesAreInWaitsForTheFirstTickAfterThem) {
    struct Case {
        int pictures;
        bool shownAtLast;
    } cases[] = {{3, true}, {1, false}};
    for (const Case& c : cases) {
        // The feed arrives after the game reached its title, so the first settle waits for it
        // alone; its pictures come later still.
        const std::string slow = "{{BASE}}/slow/1500/png/254x194";
        BoxGame b(promotionServer().lateFeed("late" + std::to_string(c.pictures),
                                             feedOf({BIG}, std::vector<std::string>(c.pictures, slow), "2")));
        b.g.run("settle\ntick 1\n");  // the feed only: its pictures are under way
        ASSERT_TRUE(b.panel().mMiniAdsActive);
        ASSERT_FALSE(b.panel().mMiniAdsReady);
        b.toLevelSelect();
        EXPECT_TRUE(b.boxHidden()) << c.pictures;
        b.g.run("settle\ntick 1\n");
        ASSERT_TRUE(b.panel().mMiniAdsReady);
        EXPECT_TRUE(b.boxHidden()) << "until the timer ticks";
        b.g.run("wait 2100\n");
        EXPECT_EQ(!b.boxHidden(), c.shownAtLast) << c.pictures;
        if (c.shownAtLast) {
            EXPECT_EQ(b.box()._next, 1);
        }
    }
}

// The title's box came on show before any feed was read, unlike the box in the test above, which
// had the feed and lacked only the pictures. Here 12 s, more than twice the 5 s delay, still leave
// it hidden.
TEST(SmallPromotion, TheBoxStaysHiddenThroughAShowingThatBeganBeforeTheFeed) {
    BoxGame b(promotionServer().feed("before-feed", feedOf({BIG}, {MINI, MINI})));
    Clip::Ptr title = b.g.game().root().child("TitleScreen");
    b.settle();
    b.g.run("wait 12000\n");
    EXPECT_FALSE(title->find("miniAd.adHolder")->visible());
}

// 0, -4 and a word give no usable delay, and 2147483647 is the largest signed 32-bit number, which
// would no longer fit one once turned from seconds into milliseconds. In each case the box is
// shown but its picture holds through 10 s.
TEST(SmallPromotion, ADelayBelowOneSecondOrAHugeOneKeepsTheFirstPicture) {
    for (const char* delay : {"0", "-4", "soon", "2147483647"}) {
        BoxGame b(promotionServer().feed("delay", feedOf({BIG}, {MINI, MINI, MINI}, delay)));
        b.settle();
        b.toLevelSelect();
        ASSERT_FALSE(b.boxHidden()) << delay;
        const int first = b.box()._next;
        b.g.run("wait 10000\n");
        EXPECT_EQ(b.box()._next, first) << delay;
    }
}

TEST(SmallPromotion, ABoxTakenOffTheDisplayNeverChangesAgain) {
    BoxGame b(promotionServer().feed("leaving", feedOf({BIG}, {MINI, MINI}, "1")));
    b.settle();
    b.toLevelSelect();
    // Keeps the clip alive after its screen has gone, since the plain behaviour pointer taken from
    // it is read again below.
    Clip::Ptr box = b.g.game().root().find("SelectLevel.miniAd");
    mobileSmallAd* behaviour = box->behaviourAs<mobileSmallAd>();
    b.g.run("click SelectLevel.playSelectLvl\n");
    ASSERT_FALSE(box->onStage());
    const int shown = behaviour->_next;
    // A timer left running at the 1 s delay would have changed the picture about five times in
    // this wait.
    b.g.run("wait 5000\n");
    EXPECT_EQ(behaviour->_next, shown);
}

TEST(SmallPromotion, ContentThatIsNoPictureShowsTheFrameAndItsLink) {
    BoxGame b(promotionServer().feed("mini-svg", feedOf({BIG}, {"{{BASE}}/svg"})));
    b.settle();
    b.toLevelSelect();
    EXPECT_FALSE(b.boxHidden());
    EXPECT_TRUE(b.boxClip().child("frame")->visible());
    b.g.run("click SelectLevel.miniAd.adHolder\n");
    EXPECT_EQ(b.g.game().links.opened, std::vector<std::string>{"https://games.frostwheel.example/mini0"});
}

TEST(OutboundLinks, AddressesFromTheFeedOpenOnlyAsWebOrStoreAddresses) {
    const std::string hostile =
        "<promotions><miniads><ad TYPE=\"android\" ACTIVE=\"true\" DELAY=\"1\"><cat NAME=\"car-bike\">"
        "<image ID=\"1\" URL=\"{{BASE}}/png/254x194\" LINK=\"javascript:alert(1)\"/>"
        "<image ID=\"2\" URL=\"{{BASE}}/png/254x194\" LINK=\"file:///etc/passwd\"/>"
        "<image ID=\"3\" URL=\"{{BASE}}/png/254x194\" LINK=\"market://details?id=example.frostwheel\"/>"
        "</cat></ad></miniads></promotions>";
    BoxGame b(promotionServer().feed("hostile", hostile));
    b.settle();
    b.toLevelSelect();
    // 1100 ms outlast the 1 s delay, so the three clicks meet the three pictures in turn. The
    // start is random, but one opened and two refused come out whatever the order.
    for (int i = 0; i < 3; ++i) b.g.run("click SelectLevel.miniAd.adHolder\nwait 1100\n");
    const OutboundLinks& links = b.g.game().links;
    EXPECT_EQ(links.opened, std::vector<std::string>{"market://details?id=example.frostwheel"});
    EXPECT_EQ(links.refused.size(), 2u);
    EXPECT_EQ(b.g.runner->host().openedUrls(), links.opened);
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

using testing::promotionServer;

// The panel was set up with three pictures, so _next may stand at 1 or 2 when the list shrinks to
// one entry and then to none. The close must bring it back to 0 and, with nothing left, give an
// empty link.
TEST(PromotionPanel, AListThatShrinksOrEmptiesAfterTheSetUpIsNeverReadPastItsEnd) {
    PromoGame p(promotionServer().feed("shrinking", feedOf({BIG, BIG, BIG})));
    p.settle();
    ASSERT_TRUE(p.panel().isInit);
    p.g.run("click mobileBigAd.container.openBtn\nwait 400\n");
    for (int left : {1, 0}) {
        promotionServer().feed("shrinking", feedOf(std::vector<std::string>(left, BIG)));
        p.g.run("network change\n");
        p.settle();
        ASSERT_EQ(p.panel()._total, left);
        p.g.run("click mobileBigAd.container.closeBtn\nwait 400\n");
        EXPECT_EQ(p.panelClip().x(), -p.g.shared().run.STAGEWIDTHScale) << "closing still works";
        EXPECT_EQ(p.panel()._next, 0) << left;
        EXPECT_EQ(p.panel()._text, left ? "https://games.frostwheel.example/big0" : "") << left;
        p.g.run("click mobileBigAd.container.openBtn\nwait 400\n");
    }
}

TEST(PromotionRunner, TheDumpNamesThePromotionsAndAGiveUpIsSaid) {
    PromoGame p(promotionServer().feed("dumped", feedOf({BIG}, {MINI, MINI})));
    p.settle();
    p.g.run("click TitleScreen.playTitle\nclick Instructions.playInstr\nclick SelectLevel.moreg\n");
    const std::string dump = p.g.run("dump\n");
    for (const char* field :
         {"\"isOnline\":true", "\"isInit\":true", "\"_total\":1", "\"mMiniAdsReady\":true", "\"_totalMiniAd\":2",
          "\"_delayMiniAds\":5", "\"bigAdContainerOn\":false", "\"adsExiste\":false", "\"interstitialTime\":0",
          "\"adRequests\":[]", "\"openedLinks\":[\"market://search?q=pub:Frostwheel%20Games\"]",
          "\"refusedLinks\":[]", "\"smallPromotions\":[{\"path\":\"root.SelectLevel.miniAd\",\"hidden\":false",
          "\"feedRequest\":\"http://127.0.0.1:"})
        EXPECT_NE(dump.find(field), std::string::npos) << field << "\n" << dump;

    // The answer would take 15 s, longer than the 10 s that settle waits. The command goes
    // straight to the runner so that its return value and its output can be read apart: giving up
    // returns an empty string and is reported in the output, with the feed as the 1 request.
    PromoGame slow(promotionServer().server->base() + "/slow/15000/nowhere");
    std::ostringstream out;
    EXPECT_EQ(slow.g.runner->command("settle", out), "");
    EXPECT_EQ(out.str(), "settle: gave up after 10 s with 1 requests still under way\n");
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

using testing::promotionServer;

// Back has to do two things here, bring up the popup and close the panel over it. The tap is sent
// by position and not by clip name, to find out what lies there once the panel has gone.
TEST(PromotionPanel, TheBackKeySlidesAnOpenPanelAwaySoItsPopupIsSeenAndAnswered) {
    PromoGame p(promotionServer().feed("back", feedOf({BIG})));
    p.settle();
    p.g.run("click mobileBigAd.container.openBtn\nwait 400\nkey down Back\nwait 400\n");
    EXPECT_FALSE(p.panelOpen());
    EXPECT_EQ(p.panelClip().x(), -p.g.shared().run.STAGEWIDTHScale);
    // A tap where the picture was lands on nothing of the popup's; its own button answers it.
    p.g.stage().dispatchClick({350, 270});
    EXPECT_FALSE(p.g.runner->host().quitRequested());
    p.g.run("click ExitPopup.noBtn\n");
    EXPECT_FALSE(p.g.game().lifecycle.exitScreenPop);
}

TEST(PromotionPanel, AFeedListsAtMostThirtyTwoPicturesAList) {
    PromoGame p(promotionServer().feed("many", feedOf(std::vector<std::string>(40, BIG),
                                                         std::vector<std::string>(40, MINI))));
    p.settle();
    // Of 40 listed in each, the 8 beyond 32 are left out; the rest still make a complete set.
    EXPECT_EQ(p.panel()._total, 32);
    EXPECT_EQ(p.panel()._totalMiniAd, 32);
    EXPECT_TRUE(p.panel().isInit);
    EXPECT_TRUE(p.panel().mMiniAdsReady);
}

TEST(OutboundLinks, OnlyWholeWebAndStoreAddressesLeaveTheGame) {
    struct Case {
        const char* address;
        bool opens;
    } cases[] = {
        {"https://games.frostwheel.example/a", true}, {"HTTP://games.frostwheel.example/", true},
        {"market://details?id=x", true},               {"itms-apps://apps.frostwheel.example/x", true},
        {"https:x", false},                             {"https://", false},
        {"https://a b.example/", false},                {"https://a.example/\nSet-Cookie: x", false},
        {"javascript:alert(1)", false},                 {"file:///etc/passwd", false},
        {"intent://x#Intent;end", false},               {"", false},
    };
    for (const Case& c : cases) {
        std::string feed = "<promotions><miniads><ad TYPE=\"android\" ACTIVE=\"true\" DELAY=\"0\"><cat NAME=\"car-bike\">"
                           "<image ID=\"1\" URL=\"{{BASE}}/png/254x194\" LINK=\"" +
                           std::string(c.address) + "\"/></cat></ad></miniads></promotions>";
        // XML keeps a newline in an attribute only as a character reference.
        for (std::size_t at; (at = feed.find('\n')) != std::string::npos;) feed.replace(at, 1, "&#10;");
        BoxGame b(promotionServer().feed("link", feed));
        b.settle();
        b.toLevelSelect();
        b.g.run("click SelectLevel.miniAd.adHolder\n");
        const OutboundLinks& links = b.g.game().links;
        EXPECT_EQ(links.opened.size(), c.opens ? 1u : 0u) << c.address;
        // An empty address is neither opened nor noted as refused, so both counts are 0.
        EXPECT_EQ(links.refused.size(), c.opens || !*c.address ? 0u : 1u) << c.address;
    }
}

}  // namespace
}  // namespace fw
