/*
 * Sends key presses through the runner during a race of level 2 and compares the six input flags
 * as one value, so a key that sets a wrong flag as well as its own is noticed. The fixture starts
 * the race and runs one frame before each test. The tests cover held and repeated keys, what a
 * restart clears, and keys that arrive between races or during a pause.
 */
#include <gtest/gtest.h>

#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

struct Flags {
    bool up, down, left, right, space, control;
    bool operator==(const Flags&) const = default;
};

// Lets a failed comparison print the flags as six digits in the order of the fields: Left alone
// reads 001000.
std::ostream& operator<<(std::ostream& o, const Flags& f) {
    return o << f.up << f.down << f.left << f.right << f.space << f.control;
}

struct KeyboardInput : ::testing::Test {
    SimGame g;
    void SetUp() override {
        g.toTitle();
        g.game().playGame(2, false);
        g.frames(1);
    }
    Flags flags() {
        MainShared& s = g.shared();
        // Five flags live in the shared controls, but the one for Control belongs to the game
        // object, and a race start leaves that one as it is.
        return {s.controls.isUp, s.controls.isDown, s.controls.isLeft, s.controls.isRight, s.controls.spacePress, g.game().controlPress};
    }
};

TEST_F(KeyboardInput, EachKeySetsItsOwnFlagAndAnyKeyStartsTheGame) {
    struct Case {
        const char* key;
        Flags held;
    } cases[] = {
        {"Up", {true, false, false, false, false, false}},    {"Down", {false, true, false, false, false, false}},
        {"Left", {false, false, true, false, false, false}},  {"Right", {false, false, false, true, false, false}},
        {"Space", {false, false, false, false, true, false}}, {"Control", {false, false, false, false, false, true}},
        {"Q", {false, false, false, false, false, false}},
    };
    const Flags none{};
    for (auto& c : cases) {
        // Reset for each key, so that each has to start the game by itself. Q shows that a key
        // without a flag does so too.
        g.shared().raceFlags.gameStarted = false;
        g.run(std::string("key down ") + c.key + "\n");
        EXPECT_EQ(flags(), c.held) << c.key;
        EXPECT_TRUE(g.shared().raceFlags.gameStarted) << c.key;
        g.run(std::string("key down ") + c.key + "\n");  // a held key repeats
        EXPECT_EQ(flags(), c.held) << c.key;
        g.run(std::string("key up ") + c.key + "\n");
        EXPECT_EQ(flags(), none) << c.key;
    }
    // A key-up without its key-down clears all the same, and never touches gameStarted.
    g.shared().controls.isUp = true;
    g.shared().raceFlags.gameStarted = false;
    g.run("key up Up\n");
    EXPECT_FALSE(g.shared().controls.isUp);
    EXPECT_FALSE(g.shared().raceFlags.gameStarted);
    // Opposite keys held together both stay set.
    g.run("key down Up\nkey down Down\nkey down Left\nkey down Right\n");
    EXPECT_EQ(flags(), (Flags{true, true, true, true, false, false}));
}

TEST_F(KeyboardInput, ARaceStartReleasesEveryKeyButControl) {
    g.run("key down Up\nkey down Space\nkey down Control\n");
    g.run("click Interfata.reset\n");
    EXPECT_EQ(flags(), (Flags{false, false, false, false, false, true}));
    EXPECT_FALSE(g.shared().raceFlags.gameStarted);
    // Between races the keys set nothing.
    g.shared().raceFlags.levelPass = true;
    // Gives the passed level time to leave the race, so that the next key arrives with no race
    // running.
    g.frames(30);
    g.run("key down Up\n");
    EXPECT_FALSE(g.shared().controls.isUp);
}

TEST_F(KeyboardInput, KeysStillSetTheirFlagsWhilePaused) {
    g.run("click Interfata.pauseBtn\nkey down Left\n");
    EXPECT_TRUE(g.shared().controls.isLeft);
    g.run("click Pauza.restarted\nkey up Left\n");
    EXPECT_FALSE(g.shared().controls.isLeft);
}

}  // namespace
}  // namespace fw
