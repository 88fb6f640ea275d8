// On a touch device the instructions lead with the touch controls, and every word of the
// instructions, the results and the popups is at least 14.8 design units high: 11 CSS pixels on
// a phone's page (844 x 390 CSS pixels, where the 525 units of the stage's height are 390).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

// 11 * 525 / 390 = 14.81, cut to one decimal.
constexpr double LEAST_WORD = 14.8;
// Three device pixels to a CSS pixel: 3 * 844 = 2532 and 3 * 390 = 1170.
constexpr ScreenSize PHONE{2532, 1170};

SimGame touchGame(bool online = true) {
    return SimGame([online](SimOptions& o) {
        o.screen = PHONE;
        o.touchDevice = true;
        // SimGame puts in a feed that promotes nothing before it calls this, so taking it out
        // again leaves the game offline.
        if (!online) o.cannedFeed.reset();
    });
}

/// The smallest word shown under `clip`, in design units as drawn, and what it says.
void smallestWord(const Clip& clip, double& least, std::string& which) {
    // A hidden clip ends the search there, so words inside it are not measured even if they are
    // shown themselves.
    if (!clip.isShown()) return;
    if (clip.kind() == Clip::Kind::Text && !clip.text().empty()) {
        // The drawn height counts, with the scales of the parents in it: size 20 under a scale of
        // 0.5 is 10.
        const double size = clip.textStyle().size * clip.stageTransform().scaleY();
        if (size < least) least = size, which = clip.text();
    }
    for (const Clip::Ptr& c : clip.children()) smallestWord(*c, least, which);
}

void race(SimGame& g, int level) {
    g.game().playGame(level, false);
    g.frames(2);
}

void finish(SimGame& g, bool won, double ms = 0) {
    (won ? g.shared().raceFlags.levelPass : g.shared().raceFlags.gameOver) = true;
    // The countdown to the results takes 30 frames. A given time goes in after 29 of them, so that
    // the results screen built at the end shows it and not the short time really ridden; with ms 0
    // the ridden time stays.
    g.frames(29);
    if (ms > 0) g.game().raceState.gameTime = ms;
    g.frames(1);
}

TEST(TouchScreens, EveryWordOfTheInstructionsResultsAndPopupsIsBigEnoughForAPhone) {
    // Some screens come twice to be read in another state: the instructions with a controller, the
    // win with a 30000 ms time, the exit popup over the pause or over a lost race.
    const struct {
        const char* screen;
        // False only for NoInternetScreen: levels above 5 need the game online, so starting level
        // 6 without a feed opens that screen.
        bool online;
        std::function<void(SimGame&)> reach;
    } cases[] = {
        {"Instructions", true, [](SimGame& g) { g.run("click TitleScreen.playTitle\ntick 1\n"); }},
        {"Instructions", true, [](SimGame& g) { g.run("pad added\nclick TitleScreen.playTitle\ntick 1\n"); }},
        {"Win", true, [](SimGame& g) { race(g, 3), finish(g, true); }},
        {"Win", true, [](SimGame& g) { race(g, 3), finish(g, true, 30000); }},
        {"Congratulations", true,
         [](SimGame& g) {
             g.game().progress.selectableLevel = 20;
             race(g, 20), finish(g, true);
         }},
        {"Lost", true, [](SimGame& g) { race(g, 3), finish(g, false); }},
        {"Pauza", true, [](SimGame& g) { race(g, 3), g.run("click Interfata.pauseBtn\ntick 1\n"); }},
        {"ExitPopup", true, [](SimGame& g) { race(g, 3), g.run("click Interfata.pauseBtn\nkey down Back\ntick 1\n"); }},
        {"ExitPopup", true, [](SimGame& g) { race(g, 3), finish(g, false), g.run("key down Back\ntick 1\n"); }},
        {"NoInternetScreen", false, [](SimGame& g) { g.run("start 6\ntick 1\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        SimGame g = touchGame(c.online);
        g.toTitle();
        c.reach(g);
        Clip::Ptr screen;
        for (const Clip::Ptr& s : g.game().root().children())
            if (s->name() == c.screen) screen = s;
        ASSERT_TRUE(screen) << "not reached";
        double least = 1e9;
        std::string which;
        // The popups are read with whatever they stand over.
        smallestWord(std::string(c.screen) == "Pauza" || std::string(c.screen) == "ExitPopup" ? g.game().root() : *screen,
                     least, which);
        EXPECT_GE(least, LEAST_WORD) << "\"" << which << "\"";
    }
}

TEST(TouchScreens, TheInstructionsLeadWithTouchOnATouchDeviceAndWithKeysElsewhere) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "keys and mouse");
        SimGame g([touch](SimOptions& o) { o.touchDevice = touch; });
        g.toTitle();
        g.run("click TitleScreen.playTitle\n");
        Clip::Ptr screen = g.game().root().child("Instructions");
        ASSERT_TRUE(screen);
        // The cards are the screen's pictures named for them; where each shown one begins.
        Rect keys{}, touchCard{};
        // The count guards the rectangles: a missing card would leave its own at zero, and a
        // second shown one would overwrite the first.
        int cards = 0;
        for (const Clip::Ptr& c : screen->children()) {
            if (!c->isShown() || c->kind() != Clip::Kind::Art) continue;
            const std::string& art = c->artSource();
            if (art.find("howto_card_keys") != std::string::npos) keys = c->boundsIn(nullptr), ++cards;
            if (art.find("howto_card_touch") != std::string::npos) touchCard = c->boundsIn(nullptr), ++cards;
        }
        ASSERT_EQ(cards, 2) << "one card of each, the other frame's hidden";
        if (touch) {
            // Ten units of overlap are let through: a touch card ending at 200 passes over keys
            // that begin at 191, and fails at 190.
            EXPECT_LT(touchCard.y + touchCard.height, keys.y + 10) << "the touch card above the keys";
            EXPECT_GT(touchCard.width, keys.width) << "and wider";
        } else {
            EXPECT_LT(keys.x, touchCard.x) << "the keys first, on the left";
        }
    }
}

TEST(TouchScreens, AControllersCardStandsOverTheKeysOnATouchDevice) {
    SimGame g([](SimOptions& o) { o.touchDevice = true; });
    g.toTitle();
    g.run("pad added\nclick TitleScreen.playTitle\ntick 1\n");
    Clip::Ptr screen = g.game().root().child("Instructions");
    ASSERT_TRUE(screen);
    Clip::Ptr pad = screen->child("padControls");
    ASSERT_TRUE(pad && pad->isShown());
    const Rect card = pad->boundsIn(nullptr);
    int keysCovered = 0;
    for (const Clip::Ptr& c : screen->children()) {
        if (c == pad || !c->isShown()) continue;
        const Rect r = c->boundsIn(nullptr);
        // It spans the card and reaches beyond, so it would be neither inside nor apart below.
        if (r.width >= Stage::DESIGN_WIDTH) continue;  // the backdrop
        // A unit of slack on each side: with the card from 100 to 300 across, a clip from 99.5 to
        // 300.5 still counts as inside.
        const bool inside = r.x >= card.x - 1 && r.y >= card.y - 1 && r.x + r.width <= card.x + card.width + 1 &&
                            r.y + r.height <= card.y + card.height + 1;
        if (inside && c->kind() == Clip::Kind::Art && c->artSource().find("howto_card_keys") != std::string::npos)
            ++keysCovered;
        const bool apart = r.x >= card.x + card.width || card.x >= r.x + r.width || r.y >= card.y + card.height ||
                           card.y >= r.y + r.height;
        // A clip must lie wholly under the controller's card or wholly clear of it; one lying
        // partly under it would show cut off at the card's edge. Touching edges count as clear.
        EXPECT_TRUE(inside || apart) << (c->name().empty() ? c->className() + " " + c->text() : c->name()) << " at "
                                     << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
    EXPECT_EQ(keysCovered, 1) << "the keys' card lies under the controller's";
}

}  // namespace
}  // namespace fw
