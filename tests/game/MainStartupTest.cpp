/*
 * Runs the whole game headless through SimGame and checks its path from launch to the title
 * screen. The cases follow that path: stage scaling, the splash that waits for both elapsed ticks
 * and reported load progress, the defaults set on first entering the title, and a later entry that
 * must leave them alone. Each test builds its own game, so no state carries over. The last one
 * bypasses the fixture, because there construction itself has to fail.
 */
#include "code/Main.h"

#include <gtest/gtest.h>

#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

// The expected width is 525 times the long side over the short side, cut to a whole number, and
// the offset is half of what 700 exceeds it by. For 1920x1080 that gives 933 and -116; 1280x1024
// is narrower than 700, so its offset turns positive. The portrait 1080x1920 row must match its
// landscape twin.
TEST(MainStartup, ScalesTheStageToEveryScreen) {
    struct Case {
        ScreenSize screen;
        int width, offset, height;
    } cases[] = {
        {{1920, 1080}, 933, -116, 1080}, {{1080, 1920}, 933, -116, 1080}, {{1280, 800}, 840, -70, 800},
        {{2340, 1080}, 1137, -218, 1080}, {{960, 640}, 787, -43, 640},    {{1024, 768}, 700, 0, 768},
        {{1280, 1024}, 656, 22, 1024},
    };
    for (auto& c : cases) {
        SimGame g(c.screen);
        const RunConfig& s = g.shared().run;
        EXPECT_EQ(s.STAGEWIDTHScale, c.width) << c.screen.width << "x" << c.screen.height;
        EXPECT_EQ(s.STAGEOFFSETTO0, c.offset) << c.screen.width << "x" << c.screen.height;
        EXPECT_EQ(s.STAGEHEIGHTScale, c.height);
        EXPECT_TRUE(g.runner->host().keptAwake());
    }
}

TEST(MainStartup, SplashRunsOnTimeAloneWithoutLoadProgress) {
    SimGame g;
    EXPECT_EQ(g.screens(), std::vector<std::string>{"preloaderScreen"});
    EXPECT_FALSE(g.game().root().child("preloaderScreen")->child("preloaderBar")->visible());
    g.frames(205);
    EXPECT_EQ(g.game().rootFrame(), 1);
    g.frames(1);  // the 206th tick brings the bar to 99
    EXPECT_EQ(g.game().root().child("preloaderScreen")->child("preloaderBar")->currentFrame(), 99);
    g.frames(2);  // frames 2 and 3 of the root
    EXPECT_EQ(g.game().rootFrame(), 3);
    EXPECT_TRUE(g.showing("TitleScreen"));
}

// 400 frames is well past the 206 ticks that fill the bar when no progress is reported, so only
// the reported 30 percent can be holding it.
TEST(MainStartup, SlowLoadingHoldsTheSplashUntilTheLoadCatchesUp) {
    SimGame g;
    g.game().onProgress(30, 100);
    g.frames(400);
    EXPECT_EQ(g.game().rootFrame(), 1);
    EXPECT_EQ(g.game().root().child("preloaderScreen")->child("preloaderBar")->currentFrame(), 30);
    g.game().onProgress(98.6, 100);  // rounds to 99
    g.frames(3);
    EXPECT_TRUE(g.showing("TitleScreen"));
}

TEST(MainStartup, TitleEntrySetsTheDefaultsOnce) {
    SimGame g;
    g.toTitle();
    Main& m = g.game();
    const MainShared& s = g.shared();
    EXPECT_TRUE(s.soundOn);
    EXPECT_EQ(s.currentLevel, 1);
    EXPECT_EQ(m.progress.selectableLevel, 1);
    EXPECT_EQ(m.settings.totalLevels, 20);
    EXPECT_EQ(m.settings.nointernetscreenStartLevel, 5);
    EXPECT_EQ(m.outcome.result, "undef");
    EXPECT_DOUBLE_EQ(m.settings.timeStep, 1.0 / 30);
    EXPECT_EQ(m.settings.playerSpeed, (std::array<double, 4>{17, 28, 38, 38}));
    EXPECT_TRUE(m.audio.soundisplaying);  // the title music started
    // An assertion rather than an expectation, since the next line dereferences the clip.
    ASSERT_TRUE(g.stage().root().child("mobileBigAd"));
    EXPECT_EQ(g.stage().root().child("mobileBigAd")->parent(), &g.stage().root());
}

TEST(MainStartup, ASecondTitleEntryRepeatsNoneOfTheOneTimeSetUp) {
    SimGame g;
    g.toTitle();
    Main& m = g.game();
    const std::size_t keyHandlers = g.stage().keyDown.connectedCount();
    const std::size_t activateHandlers = g.stage().activated.connectedCount();
    Clip* holder = g.stage().root().child("mobileBigAd").get();
    // Values that differ from the first entry's defaults (both levels start at 1), so a repeated
    // set-up would show as a reset.
    m.progress.selectableLevel = 7;
    g.shared().currentLevel = 4;
    m.progress.done = true;
    // Empties the game's root first, so that finding TitleScreen at the end proves showTitle built
    // it again.
    m.removeAllChilds(m.root());
    m.showTitle(false);
    EXPECT_EQ(g.stage().keyDown.connectedCount(), keyHandlers);
    EXPECT_EQ(g.stage().activated.connectedCount(), activateHandlers);
    int holders = 0;
    for (auto& c : g.stage().root().children()) holders += c->name() == "mobileBigAd";
    EXPECT_EQ(holders, 1);
    // The count alone would miss a holder that was removed and replaced; the same address rules
    // that out.
    EXPECT_EQ(g.stage().root().child("mobileBigAd").get(), holder);
    EXPECT_EQ(m.progress.selectableLevel, 7);
    EXPECT_EQ(g.shared().currentLevel, 4);
    EXPECT_TRUE(m.progress.done);
    EXPECT_TRUE(g.showing("TitleScreen"));
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

TEST(MainStartup, AMissingAssetStopsTheGameWithOneMessageNamingIt) {
    namespace fs = std::filesystem;
    fs::path assets = testing::freshDataDir() / "assets";
    fs::create_directories(assets / "catalog");
    // Only the base catalog is copied, so the catalog loads but the classes that come from
    // elsewhere are absent.
    fs::copy_file(fs::path(FROSTWHEEL_SOURCE_DIR) / "assets/catalog/base.xml", assets / "catalog/base.xml");
    SimOptions o;
    o.assetsDir = assets;
    o.dataDir = assets.parent_path();
    try {
        SimRunner runner(o);
        FAIL() << "the game started without its art";
    } catch (const AssetError& e) {
        EXPECT_EQ(std::string(e.what()), "assets/catalog: the game needs class 'preloaderScreen', which is missing");
    }
}

}  // namespace
}  // namespace fw
