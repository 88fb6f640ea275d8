// Every level is closed at both ends. A rider who reverses off the start, or who rides on through
// the finish line, ends up on the ground or in a lost race: never in a fall out of the world,
// which would end nothing (only the HUD reset or the pause menu would get the player out).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>

#include "code/Bike.h"
#include "code/LevelStore.h"
#include "tests/game/PromotionServer.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

using testing::SimGame;

/// How far below a level's lowest board the chassis may be before it counts as gone: a bike on
/// the ground, or in the water or kill floor that ends its race, never gets that low.
constexpr double FALL_MARGIN = 1.0;
/// Thirty seconds of holding reverse from the start.
constexpr int REVERSE_TICKS = 900;
/// A race that is decided hands over to the results this many ticks later.
constexpr int RESULTS_DELAY = 30;

/// The greatest y (y grows downwards) of any corner of a level's boards.
double lowestBoard(int level) {
    double lowest = -std::numeric_limits<double>::infinity();
    for (const LevelRecord& r : LevelStore::level(level)) {
        if (std::string_view(r.name) != "terrain") continue;
        const double a = r.rotation + std::numbers::pi / 2;  // the built box's angle
        lowest = std::max(lowest, r.y + std::abs(std::sin(a)) * r.width + std::abs(std::cos(a)) * r.height);
    }
    return lowest;
}

SimGame onlineGame() {
    return SimGame([](SimOptions& o) { testing::useFeed(o, testing::promotionServer().house()); });
}

/// Watches the chassis one tick at a time while the race runs and is not yet lost.
class FallWatch {
public:
    FallWatch(SimGame& game, int level) : m_game(game), m_level(level), m_floor(lowestBoard(level) + FALL_MARGIN) {}

    /// Runs `ticks` frames; false once the bike has gone below the floor, with the failure
    /// reported.
    bool frames(long ticks) {
        for (long i = 0; i < ticks; ++i) {
            m_game.frames(1);
            ++m_ticks;
            const MainShared& s = m_game.shared();
            if (!m_game.game().raceRunning() || !s.race.masina || s.raceFlags.gameOver) continue;
            m_passedFinish = m_passedFinish || s.raceFlags.levelPass;
            const physics::Vec2 p = s.race.masina->bodyB->position();
            if (p.y > m_floor) {
                ADD_FAILURE() << "level " << m_level << ": the bike fell out of the world at x " << p.x << ", y "
                              << p.y << " (lowest board " << m_floor - FALL_MARGIN << ") after " << m_ticks
                              << " ticks";
                return false;
            }
        }
        return true;
    }
    bool passedFinish() const { return m_passedFinish; }

private:
    SimGame& m_game;
    int m_level;
    double m_floor;
    long m_ticks = 0;
    bool m_passedFinish = false;
};

std::string recordedRide(int level) {
    std::ifstream file(std::string(FROSTWHEEL_SOURCE_DIR) + "/tests/replays/level" + std::to_string(level) + ".sim");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class LevelEnds : public ::testing::TestWithParam<int> {};

TEST_P(LevelEnds, ReversingOffTheStartEndsOnTheGroundOrLost) {
    const int level = GetParam();
    SimGame g = onlineGame();
    g.toTitle();
    g.run("settle\ntick 1\nstart " + std::to_string(level) + "\n");
    ASSERT_TRUE(g.game().raceRunning()) << "level " << level << " did not start";
    g.run("key down Down\n");
    FallWatch watch(g, level);
    ASSERT_TRUE(watch.frames(REVERSE_TICKS));
    // A race lost near the end of the run still hands over within the results delay.
    if (g.game().raceRunning() && g.shared().raceFlags.gameOver) {
        ASSERT_TRUE(watch.frames(RESULTS_DELAY + 1));
    }
    if (g.game().raceRunning()) {
        EXPECT_FALSE(g.shared().raceFlags.gameOver);
        EXPECT_FALSE(g.shared().raceFlags.levelPass);
    } else {
        EXPECT_EQ(g.game().outcome.result, "lost") << "level " << level;
    }
}

TEST_P(LevelEnds, RidingPastTheFinishStaysInTheWorldTillTheResults) {
    // The level's recorded ride crosses the finish line; the bike then runs on towards the far
    // end of the level until the results take over.
    const int level = GetParam();
    const std::string script = recordedRide(level);
    ASSERT_NE(script, "") << "no recorded ride for level " << level;
    SimGame g = onlineGame();
    FallWatch watch(g, level);
    std::istringstream lines(script);
    std::ostringstream out;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string command;
        long count = 0;
        if (words >> command && command == "tick" && words >> count) {
            if (!watch.frames(count)) return;
            continue;
        }
        ASSERT_EQ(g.runner->command(line, out), "") << line;
    }
    ASSERT_TRUE(watch.frames(RESULTS_DELAY + 1));
    EXPECT_TRUE(watch.passedFinish()) << "level " << level << ": the ride never reached the finish";
    EXPECT_FALSE(g.game().raceRunning()) << "level " << level << ": the race never handed over";
}

INSTANTIATE_TEST_SUITE_P(AllLevels, LevelEnds, ::testing::Range(1, LevelStore::LEVEL_COUNT + 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "level" + std::to_string(info.param); });

}  // namespace
}  // namespace fw
