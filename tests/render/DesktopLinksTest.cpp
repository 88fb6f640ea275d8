// Which links the desktop opens and where, and the window's record-only mode that lets a run
// see the links the game asks for without a browser popping up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/DesktopLinks.h"
#include "platform/sdl/SdlHost.h"

namespace fw {
namespace {

// Checks link handling in three steps: a table for the mapping from asked to opened address, the
// form in which links are printed, and what SdlHost::openUrl does with accepted and refused ones.
// An empty result from desktopAddressFor means refusal. The host tests read standard error and
// recordedLinks, so no browser is needed to see the outcome.
TEST(DesktopLinks, WebAndStoreAddressesOpenAsTheirWebPageTheRestAreRefused) {
    struct Case {
        const char* asked;
        const char* opened;  // "" when refused
    } cases[] = {
        {"https://frostwheel.example/news?id=3", "https://frostwheel.example/news?id=3"},
        {"HTTP://Frostwheel.example/", "HTTP://Frostwheel.example/"},
        {"market://details?id=com.example.frostwheel",
         "https://play.google.com/store/apps/details?id=com.example.frostwheel"},
        {"MARKET://search?q=pub:Frostwheel%20Games",
         "https://play.google.com/store/search?q=pub:Frostwheel%20Games&c=apps"},
        {"market://dev?id=5700313618786177705", "https://play.google.com/store"},
        {"itms-apps://apps.apple.com/developer/id123", "https://apps.apple.com/developer/id123"},
        {"Itms-Apps://itunes.apple.com/app/id456?mt=8", "https://itunes.apple.com/app/id456?mt=8"},
        {"http:", ""},
        {"https://", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"mailto:team@frostwheel.example", ""},
        {"intent://details?id=x#Intent;scheme=market;end", ""},
        {"marketplace://details?id=x", ""},
        {"/usr/bin/xterm", ""},
        {"--help", ""},
        {"", ""},
        {"https://frostwheel.example/\n--x", ""},
        {"market://details?id=a\x1b[2J", ""},
    };
    // Schemes match in any case, and a web address comes back unchanged. A store search keeps its
    // query and gains "&c=apps", while a market path other than details or search leads to the
    // store's front page. A scheme with nothing after it, or a control character anywhere, is
    // refused.
    for (auto& c : cases) EXPECT_EQ(desktopAddressFor(c.asked), c.opened) << c.asked;
}

TEST(DesktopLinks, PrintedLinksAreOneLineOfBoundedLength) {
    // Each control character, 0x7f included, turns into one question mark; the printable "[0m"
    // after the escape stays.
    EXPECT_EQ(printableLink("a\nb\rc\x1b[0m\x7f"), "a?b?c?[0m?");
    // 100010 characters go in; fewer than 1000 come out, dots included.
    std::string printed = printableLink("https://x/" + std::string(100000, 'y'));
    EXPECT_LT(printed.size(), 1000u);
    EXPECT_TRUE(printed.ends_with("..."));
}

class SdlHostLinks : public testing::Test {
protected:
    SdlHost host{{64, 48}, FROSTWHEEL_SOURCE_DIR "/assets"};
};

TEST_F(SdlHostLinks, RecordOnlyKeepsTheAddressAsAskedAndOpensNothing) {
    // Has to come before openUrl, which would otherwise hand these acceptable addresses to the
    // desktop.
    host.setRecordLinksOnly(true);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(host.openUrl("market://details?id=com.example.frostwheel"));
    EXPECT_TRUE(host.openUrl("https://frostwheel.example/"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "frostwheel: link (recorded, not opened): market://details?id=com.example.frostwheel\n"
              "frostwheel: link (recorded, not opened): https://frostwheel.example/\n");
    // The record holds the market address the game asked for, not the web page it maps to, in the
    // order of the calls.
    EXPECT_EQ(host.recordedLinks(),
              (std::vector<std::string>{"market://details?id=com.example.frostwheel", "https://frostwheel.example/"}));
}

TEST_F(SdlHostLinks, RefusedLinksAreNeitherRecordedNorOpened) {
    // With recording off an accepted link would really open, so this loop may only use addresses
    // that are refused.
    for (bool recordOnly : {true, false}) {
        host.setRecordLinksOnly(recordOnly);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(host.openUrl("file:///etc/passwd\n"));
        // A null address is refused like an empty one, and the message shows nothing in its place.
        EXPECT_FALSE(host.openUrl(nullptr));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "frostwheel: refused to open file:///etc/passwd?: not a web or store address\n"
                  "frostwheel: refused to open : not a web or store address\n");
    }
    EXPECT_TRUE(host.recordedLinks().empty());
}

}  // namespace
}  // namespace fw
