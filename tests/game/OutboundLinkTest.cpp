// The store and social-page buttons: what they open, with which click, and when not at all.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;
using Links = std::vector<std::string>;

// Counts the button sound's plays in the log since it was last cleared, so a caller clears the log
// just before the click it measures.
int clickSounds(SimGame& g) {
    int n = 0;
    for (const SoundLogEntry& e : g.runner->sound().log()) n += e.op == "play" && e.className == "ButtonS";
    return n;
}

TEST(OutboundLinks, MoreGamesOpensTheStoreOfTheDeviceTypeWithItsClick) {
    struct Case {
        const char* device;
        bool soundOn;
        const char* store;
    } cases[] = {
        {"android", true, "market://search?q=pub:Frostwheel%20Games"},
        {"ios", true, "itms-apps://apps.frostwheel.example/developer/frostwheel-games/id1000000136"},
        {"android", false, "market://search?q=pub:Frostwheel%20Games"},
    };
    for (const Case& c : cases) {
        SimGame g([&](SimOptions& o) { o.device = c.device; });
        g.toTitle();
        // Set after toTitle(), because the first title entry turns the sound on.
        g.shared().soundOn = c.soundOn;
        g.runner->sound().clearLog();
        g.run("click TitleScreen.moreg\n");
        // The link must appear exactly once in the game's own list and once at the host, so one
        // that is recorded but not handed over, or opened twice, fails.
        EXPECT_EQ(g.game().links.opened, Links{c.store}) << c.device;
        EXPECT_EQ(g.runner->host().openedUrls(), Links{c.store}) << c.device;
        EXPECT_EQ(clickSounds(g), c.soundOn ? 1 : 0) << c.device;
        EXPECT_TRUE(g.showing("TitleScreen")) << "the screen stays";
    }
}

TEST(OutboundLinks, MoreGamesDoesNothingWhileTheGameIsInactive) {
    SimGame g;
    g.toTitle();
    g.run("focus lost\n");
    // The click goes straight to the clip instead of through the script's click command, and must
    // still open nothing.
    g.stage().dispatchClickOn(*g.game().root().find("TitleScreen.moreg"));
    EXPECT_EQ(g.game().links.opened, Links{});
}

TEST(OutboundLinks, TheSocialPageOpensFromTheMenusWithAClickAndFromTheRaceWithout) {
    const std::string page = "https://social.frostwheel.example/frostwheelgames";
    SimGame g;
    g.toTitle();
    g.runner->sound().clearLog();
    g.run("click TitleScreen.facebookBtn\n");
    EXPECT_EQ(g.game().links.opened, Links{page});
    EXPECT_EQ(clickSounds(g), 1);

    g.run("start 2\nkey down Up\ntick 20\n");
    // Drops the title button's click from the log, so the zero expected below speaks for the race
    // button alone.
    g.runner->sound().clearLog();
    const double time = g.game().raceState.gameTime;
    // The extra tick lets gameTime grow past the value taken before the click.
    g.run("click Interfata.facebookBtnintefata\ntick 1\n");
    EXPECT_EQ(g.game().links.opened, (Links{page, page}));
    EXPECT_EQ(clickSounds(g), 0);
    EXPECT_TRUE(g.game().raceRunning());
    EXPECT_FALSE(g.game().lifecycle.pauseGame);
    EXPECT_GT(g.game().raceState.gameTime, time) << "the race rides on";

    // No flag gates it: not even the game being in the background.
    g.run("focus lost\n");
    g.stage().dispatchClickOn(*g.game().root().find("Interfata.facebookBtnintefata"));
    // The list keeps growing through the test: one link each from the title, the race and the
    // background click.
    EXPECT_EQ(g.game().links.opened.size(), 3u);
}

}  // namespace
}  // namespace fw
