// The promotion panel and a small box on their own: made from the catalogue on a stage, fed by a
// client that answers from memory, seen only through `PromotionPanel` and the run's link.

#include "screens/BigAdContainerHolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/Catalog.h"
#include "platform/headless/HeadlessHost.h"
#include "screens/mobileSmallAd.h"

namespace fw {
namespace {

/// Answers every text request with `feed` and every picture with a small one, at the next
/// `deliver`, as a real client would.
class MemoryHttpClient : public HttpClient {
public:
    std::string feed;
    RequestId fetchText(const std::string&, TextHandler done) override {
        // The feed is read when the answer is delivered, not when it is asked for, so a test may
        // still change it in between. Ids start at 1.
        m_queue.push_back({++m_last, [done = std::move(done), this] { done({true, "", feed}); }});
        return m_last;
    }
    RequestId fetchPicture(const std::string&, PictureHandler done) override {
        m_queue.push_back({++m_last, [done = std::move(done)] {
                               // 64 bytes are 4 x 4 pixels at four bytes each.
                               auto picture = std::make_shared<Picture>(Picture{4, 4, std::vector<std::uint8_t>(64)});
                               done({true, "", {PictureContent::Raster, picture}});
                           }});
        return m_last;
    }
    void cancel(RequestId id) override { std::erase_if(m_queue, [id](const Pending& p) { return p.id == id; }); }
    void pump() override {}
    void deliver() override {
        // The queue is emptied before any handler runs. A handler that asks for something more, as
        // the feed's does for its pictures, adds to the new queue and waits for the next call, and
        // the loop never walks a list that is growing.
        std::vector<Pending> due;
        due.swap(m_queue);
        for (Pending& p : due) p.call();
    }
    std::size_t active() const override { return 0; }
    bool settle(double) override { return true; }

private:
    struct Pending {
        RequestId id;
        std::function<void()> call;
    };
    std::vector<Pending> m_queue;
    RequestId m_last = 0;
};

// Builds a feed with one big picture and `small` little ones, numbered from 0 in their addresses
// and from 300 in their IDs. With 0 the small list is present but empty.
std::string feedWithSmallOnes(int small) {
    std::string mini;
    for (int i = 0; i < small; ++i)
        mini += "<image ID=\"" + std::to_string(300 + i) + "\" URL=\"http://127.0.0.1/mini" + std::to_string(i) +
                ".png\" LINK=\"https://games.frostwheel.example/mini" + std::to_string(i) + "\"/>";
    return "<promotions><ads><ad TYPE=\"android\" ACTIVE=\"true\"><cat NAME=\"car-bike\">"
           "<image ID=\"200\" URL=\"http://127.0.0.1/big.png\" LINK=\"https://games.frostwheel.example/big0\"/>"
           "</cat></ad></ads><miniads><ad TYPE=\"android\" ACTIVE=\"true\" DELAY=\"5\"><cat NAME=\"car-bike\">" +
           mini + "</cat></ad></miniads></promotions>";
}

// Holds what the two behaviours need, wired together as one context. The context is built from the
// members above it, so it has to stay below them.
struct PanelOnAStage : ::testing::Test {
    HeadlessHost clock{{1280, 720}};
    Catalog catalog{FROSTWHEEL_ASSETS_DIR};
    Stage stage;
    Tweener tweens;
    MemoryHttpClient http;
    SeededRandom random{7};
    RunConfig run;
    std::shared_ptr<PromotionPanelLink> link = std::make_shared<PromotionPanelLink>();
    std::vector<std::string> opened;
    // Opened addresses are written down instead of leaving the test; the last callback does
    // nothing.
    PromotionContext context{run,  stage, tweens, http, random, clock, link,
                             [this](const std::string& address) { opened.push_back(address); }, [] {}};

    void SetUp() override {
        // Registering has to come before a test makes a clip, since the behaviour is created by
        // the factory given here.
        catalog.registerBehaviour("BigAdContainerHolder",
                                  [this](Clip& c) { return std::make_unique<BigAdContainerHolder>(c, context); });
        catalog.registerBehaviour("mobileSmallAd",
                                  [this](Clip& c) { return std::make_unique<mobileSmallAd>(c, context); });
    }
    /// Puts the panel's holder on the stage and lets its feed and pictures arrive.
    Clip::Ptr showPanel(int smallOnes) {
        http.feed = feedWithSmallOnes(smallOnes);
        Clip::Ptr holder = catalog.make("mobileBigAd");
        stage.root().addChild(holder);
        http.deliver();  // the feed
        http.deliver();  // its pictures
        return holder;
    }
};

TEST_F(PanelOnAStage, ThePanelEntersTheLinkWhenMadeAndLeavesItWhenItGoes) {
    EXPECT_EQ(link->panel(), nullptr);
    Clip::Ptr holder = showPanel(0);
    PromotionPanel* panel = link->panel();
    ASSERT_NE(panel, nullptr);
    // The behaviour sits on the inner clip, not on the holder itself; the link must lead to that
    // very object.
    EXPECT_EQ(panel, dynamic_cast<PromotionPanel*>(holder->child("container")->behaviour()));
    EXPECT_TRUE(panel->online());
    holder->removeFromParent();
    // Leaving the stage and dropping this reference lets the clip go, and the link must be empty
    // afterwards; `panel` is not to be used from here on.
    holder.reset();
    EXPECT_EQ(link->panel(), nullptr);
}

TEST_F(PanelOnAStage, OpenIsThePanelsOwnStateAndClosingIfOpenSlidesItOut) {
    Clip::Ptr holder = showPanel(0);
    PromotionPanel& panel = *link->panel();
    Clip& container = *holder->child("container");
    // Stops here if the delivered feed did not set the panel up, since the click below would then
    // prove nothing.
    ASSERT_TRUE(dynamic_cast<BigAdContainerHolder&>(*container.behaviour()).fields().isInit);
    EXPECT_FALSE(panel.isOpen());
    stage.dispatchClickOn(*container.child("openBtn"));
    EXPECT_TRUE(panel.isOpen());
    panel.closeIfOpen();
    EXPECT_FALSE(panel.isOpen());
    EXPECT_TRUE(container.child("openBtn")->visible());
    panel.closeIfOpen();
    EXPECT_FALSE(panel.isOpen()) << "closing a closed panel changes nothing";
}

TEST_F(PanelOnAStage, TheSmallListIsReadThroughThePanelsInterface) {
    Clip::Ptr holder = showPanel(3);
    const PromotionPanel& panel = *link->panel();
    EXPECT_TRUE(panel.smallPromotionsActive());
    EXPECT_TRUE(panel.smallPromotionsReady());
    EXPECT_EQ(panel.smallPromotionCount(), 3);
    EXPECT_EQ(panel.smallPromotionDelaySeconds(), 5);
    // -1 and 3 lie just outside a list of three; they must give no picture and an empty link
    // rather than fail.
    for (int index : {-1, 0, 2, 3}) {
        const bool inList = index >= 0 && index < 3;
        EXPECT_EQ(panel.smallPromotionPicture(index) != nullptr, inList) << index;
        EXPECT_EQ(panel.smallPromotionLink(index),
                  inList ? "https://games.frostwheel.example/mini" + std::to_string(index) : "")
            << index;
    }

    // A small box finds the panel through the link alone and opens the address of what it shows.
    Clip::Ptr box = catalog.make("mobileSmallAd");
    stage.root().addChild(box);
    const auto& shown = dynamic_cast<mobileSmallAd&>(*box->behaviour());
    EXPECT_TRUE(box->child("adHolder")->visible());
    stage.dispatchClickOn(*box->child("adHolder"));
    EXPECT_EQ(opened, std::vector<std::string>{shown._textMiniAd});
    // Which entry the box picked does not matter: its own index must lead to the same address
    // through the panel.
    EXPECT_EQ(shown._textMiniAd, panel.smallPromotionLink(shown._next));
}

}  // namespace
}  // namespace fw
