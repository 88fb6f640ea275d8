/*
 * Walks one filter through a timeline of switches, focus reports and settle calls, checking after
 * each step what the game would hear. Reports pass straight through until a switch starts, then
 * are held until a settle call at or after the settling time compares the window's real state with
 * what the game was last told.
 */
#include "platform/WindowFocusFilter.h"

#include <gtest/gtest.h>

#include <optional>

namespace fw {
namespace {

constexpr double SETTLE = WindowFocusFilter::SETTLE_MS;

TEST(WindowFocusFilter, ReportsPassUnlessASwitchSettlesThenOnlyTheRealStateIsHeard) {
    struct Step {
        const char* what;
        double at;
        char kind;  // 's' switch, 'r' report, 'e' settle (with `active` the window's real state)
        bool active;
        std::optional<bool> heard;
    } steps[] = {
        {"a plain loss passes", 0, 'r', false, false},
        {"a plain return passes", 10, 'r', true, true},
        {"a switch", 100, 's', false, std::nullopt},
        {"its loss is held", 110, 'r', false, std::nullopt},
        {"its return is held", 120, 'r', true, std::nullopt},
        {"nothing before the settling time", 100 + SETTLE - 1, 'e', true, std::nullopt},
        {"settled where the game was told: nothing", 100 + SETTLE, 'e', true, std::nullopt},
        {"settled: reports pass again", 100 + SETTLE + 1, 'r', false, false},
        {"a switch while away", 2000, 's', false, std::nullopt},
        {"its return is held", 2010, 'r', true, std::nullopt},
        {"settled active: the game hears the return", 2000 + SETTLE, 'e', true, true},
        {"once", 2000 + SETTLE + 5, 'e', true, std::nullopt},
        {"a switch", 4000, 's', false, std::nullopt},
        {"settled inactive: the game hears the loss", 4000 + SETTLE, 'e', false, false},
    };
    // One filter serves all rows, so their order matters: the loss passed at 100 + SETTLE + 1 is
    // why settling active at 2000 + SETTLE yields true, and having told it, the next settle yields
    // nothing.
    WindowFocusFilter filter;
    for (const Step& s : steps) {
        std::optional<bool> heard;
        if (s.kind == 's') filter.switchStarted(s.at);
        else if (s.kind == 'r') heard = filter.report(s.active, s.at);
        else heard = filter.settle(s.at, s.active);
        EXPECT_EQ(heard, s.heard) << s.what;
    }
}

}  // namespace
}  // namespace fw
