// The next medal to ride for and the times the screens show, without a game.

#include "code/Medals.h"

#include <gtest/gtest.h>

#include <optional>

namespace fw {
namespace {

// Checks which medal a player is told to ride for next, and how times are cut for display. Both
// rest on the same rule: a time counts as the screen shows it, in whole hundredths, so a best of
// 15009.9 ms reads as silver's 15000 and the next goal is gold, while 15010 ms still has silver
// ahead. The ride's own medal goes by the uncut time.
TEST(Medals, TheNextMedalIsTheOneAboveTheBestAsShownAndNoneOnceGoldIsHeld) {
    const MedalTimes t = *medalTimes(4);  // 12.5, 15.0 and 19.0 seconds
    struct Case {
        const char* what;
        std::optional<double> best;
        Medal next;  ///< None: nothing is shown
        double target;
    } cases[] = {
        {"no best yet", std::nullopt, Medal::Bronze, t.bronze},
        {"a best over bronze", t.bronze + 10, Medal::Bronze, t.bronze},
        {"bronze held", t.bronze, Medal::Silver, t.silver},
        {"a best a hundredth over silver", t.silver + 10, Medal::Silver, t.silver},
        {"a best that reads as silver's own time", t.silver + 9.9, Medal::Gold, t.gold},
        {"silver held", t.silver - 500, Medal::Gold, t.gold},
        {"a best that reads as gold's own time", t.gold + 5, Medal::None, 0},
        {"gold held", t.gold - 800, Medal::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto next = nextMedal(4, c.best);
        // Must stop the case on a mismatch, because the lines below read the value. Medal::None in
        // the table stands for no next medal at all.
        ASSERT_EQ(next.has_value(), c.next != Medal::None);
        if (!next) continue;
        EXPECT_EQ(next->medal, c.next);
        EXPECT_EQ(next->timeMs, c.target);
    }
    EXPECT_FALSE(nextMedal(0, std::nullopt)) << "no such level";
    EXPECT_FALSE(nextMedal(21, 1000.0)) << "no such level";
}

TEST(Medals, ShownTimesAreCutToHundredthsAndTheirMedalIsTheShownTimes) {
    const MedalTimes t = *medalTimes(1);
    EXPECT_EQ(bestTimeText(11533), "00:11.53");
    EXPECT_EQ(bestTimeText(11539.9), "00:11.53") << "cut, never rounded up";
    EXPECT_EQ(bestTimeText(65004), "01:05.00");
    // Targets show one decimal, where best times show two: 14000 ms gives 00:14.0.
    EXPECT_EQ(targetTimeText(t.silver), "00:14.0");
    EXPECT_EQ(targetTimeText(14500), "00:14.5");
    EXPECT_EQ(targetTimeText(72500), "01:12.5");
    EXPECT_EQ(shownTime(12009.9), 12000);
    EXPECT_EQ(medalFor(1, t.gold + 9), Medal::Silver) << "the ride itself is 9 ms over gold";
    EXPECT_EQ(shownMedal(1, t.gold + 9), Medal::Gold) << "but it reads 00:12.00, gold's own time";
    // 12010 ms reads 00:12.01, the first shown time past gold.
    EXPECT_EQ(shownMedal(1, t.gold + 10), Medal::Silver);
}

}  // namespace
}  // namespace fw
