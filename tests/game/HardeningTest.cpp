// Inputs the game must survive: clicks that arrive while the application is inactive, damaged
// assets, and runner commands that would reach states a player cannot.

#include <gtest/gtest.h>

#include <fstream>

#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using testing::SimGame;

// The pause click falls between losing and regaining the focus. Had it been accepted, the pause
// would outlast the return, with pauseGame still set and Pauza on the display.
TEST(InactiveClicks, APauseClickWhileInTheBackgroundLeavesTheGameToComeBack) {
    SimGame g;
    g.run("tick 210\nstart 8\ntick 5\nfocus lost\nclick Interfata.pauseBtn\nfocus gained\ntick 5\n");
    Main& m = g.game();
    EXPECT_TRUE(m.lifecycle.stageFocus);
    EXPECT_FALSE(m.lifecycle.pauseGame);
    EXPECT_EQ(g.runner->host().frameRate(), 30);
    EXPECT_FALSE(g.showing("Pauza"));
}

TEST(InactiveClicks, ALevelTappedWhileInTheBackgroundStartsNothing) {
    SimGame g;
    g.run("tick 210\nclick TitleScreen.playTitle\ntick 2\nclick Instructions.playInstr\ntick 2\nfocus lost\n"
          "click SelectLevel.containerHolder.zone1.level1\nfocus gained\ntick 5\n");
    EXPECT_FALSE(g.game().raceRunning());
    EXPECT_TRUE(g.showing("SelectLevel"));
    EXPECT_EQ(g.runner->host().frameRate(), 30);
}

// A clip that went from the container's origin to its start place while shown would seem to slide
// in. So the chassis stays hidden until the first frame places it, and its previous pose is then
// already equal to its current one.
TEST(RaceStart, TheBikeShowsFromItsFirstPlacementWithoutSlidingIn) {
    SimGame g;
    g.toTitle();
    g.game().playGame(1, false);
    Clip& chassis = *g.game().raceObjects().playerCar;
    EXPECT_FALSE(chassis.isShown());  // still at the container's origin
    g.frames(1);
    EXPECT_TRUE(chassis.isShown());
    EXPECT_DOUBLE_EQ(chassis.previousPose().x, chassis.x());
    // A non-zero x shows that the chassis really was placed, since equal poses at the origin would
    // pass the check above too.
    EXPECT_NE(chassis.x(), 0);
}

TEST(Runner, StartDuringARaceTearsThatRaceDownFirst) {
    SimGame g;
    g.run("tick 210\nstart 1\nkey down Up\ntick 5\nstart 2\ntick 5\n");
    int idleLoops = 0;
    // The comparison adds 1 for each channel playing Idle. A first race left standing would keep
    // its loop beside the new one and make the count 2.
    for (auto& ch : g.runner->sound().activeChannels()) idleLoops += ch.className == "Idle";
    EXPECT_EQ(idleLoops, 1);
}

TEST(Runner, CommandsAPlayerCouldNotGiveStopTheScriptAtTheirLine) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        // A race started in the background would stay at frame rate 0 for good.
        {"tick 210\nfocus lost\nstart 3\nfocus gained\n", "line 3: 'start' cannot run while the game is inactive"},
        // The tests' runner is built without a renderer.
        {"tick 210\nshot title.png\n", "line 2: 'shot' needs a renderer"},
    };
    for (const Case& c : cases) {
        SimGame g;
        std::istringstream script(c.script);
        std::ostringstream out;
        // rfind with position 0 finds the text only at the very start, so this is a "begins with"
        // check and the runner may add more after it.
        EXPECT_EQ(g.runner->run(script, out).rfind(c.error, 0), 0u) << c.script;
        EXPECT_FALSE(g.game().raceRunning()) << c.script;
    }
}

TEST(Runner, AClickOnACoveredClipSaysWhatCoversIt) {
    SimGame g;
    g.run("tick 210\nstart 1\ntick 5\nkey down Back\n");
    std::istringstream script("click Interfata.reset\n");
    std::ostringstream out;
    std::string err = g.runner->run(script, out);
    // The quote after ExitPopup is left open on purpose: the covering clip may be the popup itself
    // or something inside it, whose path goes on from there.
    EXPECT_NE(err.find("'Interfata.reset' is covered there by 'ExitPopup"), std::string::npos) << err;
}

// Builds an assets folder that differs from the real one in a single word. Art and sounds are only
// linked, while the catalog files are copied, so that the change to levels.xml never reaches the
// source tree.
TEST(DamagedAssets, AMisspeltPropClassStopsTheGameAtStartUp) {
    fs::path assets = testing::freshDataDir() / "assets";
    fs::path source = fs::path(FROSTWHEEL_SOURCE_DIR) / "assets";
    fs::create_directories(assets / "catalog");
    fs::create_directory_symlink(source / "art", assets / "art");
    fs::create_directory_symlink(source / "sounds", assets / "sounds");
    for (auto& f : fs::directory_iterator(source / "catalog")) {
        std::ifstream in(f.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string xml = text.str();
        if (f.path().filename() == "levels.xml") {
            auto at = xml.find("pozC05Snowball");
            ASSERT_NE(at, std::string::npos);
            // 14 is the length of "pozC05Snowball". The class name is what follows "pozC05", which
            // is why the error is expected to name 'Snowbal'.
            xml.replace(at, 14, "pozC05Snowbal");
        }
        std::ofstream(assets / "catalog" / f.path().filename()) << xml;
    }
    SimOptions o;
    o.assetsDir = assets;
    o.dataDir = assets.parent_path();
    try {
        SimRunner runner(o);
        // Reached only if the constructor did not throw. An exception of another type is not
        // caught below and fails the test as well.
        FAIL() << "the game started with a prop class that does not exist";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("names prop class 'Snowbal', which is missing"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace fw
