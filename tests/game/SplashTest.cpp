/*
 * Checks the splash by turning its whole clip tree into text and comparing that text between ticks
 * and between two runs. The first test steps two games side by side while the splash is up; the
 * second keeps hold of the splash after the title has replaced it and expects its text to stay
 * frozen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

/// Every pose and visibility under a clip, as one line: two equal lines mean the same picture.
std::string picture(const Clip& c) {
    std::ostringstream out;
    // A std::function, so that the walk can call itself by name. Children of hidden clips are
    // written too, so a change inside one also makes the lines differ.
    std::function<void(const Clip&)> walk = [&](const Clip& k) {
        const ClipPose& p = k.pose();
        out << k.name() << ' ' << p.x << ' ' << p.y << ' ' << p.rotation << ' ' << p.alpha << ' ' << k.visible() << ';';
        for (auto& ch : k.children()) walk(*ch);
    };
    walk(c);
    return out.str();
}

TEST(Splash, MovesEveryTickTheSameWayEachRunWithItsBarHidden) {
    SimGame a, b;
    Clip::Ptr splash = a.game().root().child("preloaderScreen");
    ASSERT_TRUE(splash);
    std::string last = picture(*splash);
    bool sledgeSeen = false;
    // Stops at 205, short of the 210 frames toTitle() uses to run the splash out.
    for (int tick = 1; tick <= 205; ++tick) {
        a.frames(1);
        b.frames(1);
        const std::string now = picture(*splash);
        EXPECT_NE(now, last) << "tick " << tick;
        // The same tick shows the same picture in another run: shots are reproducible.
        EXPECT_EQ(now, picture(*b.game().root().child("preloaderScreen"))) << "tick " << tick;
        EXPECT_FALSE(splash->child("preloaderBar")->visible()) << "tick " << tick;
        EXPECT_TRUE(a.stage().inMotion()) << "tick " << tick;
        // The sledge need not be visible on every tick, only on at least one.
        sledgeSeen = sledgeSeen || splash->child("sledge")->visible();
        last = now;
    }
    EXPECT_TRUE(sledgeSeen);
}

TEST(Splash, StopsMovingOnceTheTitleTakesOver) {
    SimGame g;
    // Taken before the title arrives; afterwards the root no longer has this child to look up.
    Clip::Ptr splash = g.game().root().child("preloaderScreen");
    ASSERT_TRUE(splash);
    g.toTitle();
    ASSERT_TRUE(g.showing("TitleScreen"));
    EXPECT_FALSE(g.showing("preloaderScreen"));
    EXPECT_FALSE(splash->onStage());
    const std::string gone = picture(*splash);
    g.frames(60);
    EXPECT_EQ(picture(*splash), gone);
}

}  // namespace
}  // namespace fw
