/*
 * Works out which medal a time earns, which one comes next, and how targets and bests are written.
 * Limits come from a table in seconds, which medalTimes turns into milliseconds for the other
 * functions. Medals for display are judged on the time cut to hundredths, so they agree with the
 * text the player reads.
 */
#include "code/Medals.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace fw {

namespace {
// Seconds of race time for gold, silver and bronze, level 1 first: 1.07, 1.25 and 1.6 times the
// fastest finishing ride found for the level, each rounded up to half a second (docs/medals.md).
constexpr std::array<std::array<double, 3>, 20> TARGET_SECONDS{{
    {12.0, 14.0, 18.0}, {12.0, 14.0, 18.0}, {12.5, 14.5, 18.5}, {12.5, 15.0, 19.0}, {12.5, 14.5, 19.0},
    {13.0, 15.0, 19.5}, {12.5, 14.5, 19.0}, {13.0, 15.0, 19.5}, {13.5, 16.0, 20.0}, {13.0, 15.5, 19.5},
    {14.5, 17.0, 22.0}, {12.5, 15.0, 19.0}, {13.0, 15.0, 19.0}, {13.5, 15.5, 20.0}, {13.5, 16.0, 20.0},
    {14.0, 16.0, 20.5}, {12.5, 14.5, 18.5}, {12.5, 14.5, 18.5}, {13.5, 16.0, 20.0}, {14.0, 16.0, 20.5},
}};
}  // namespace

// Levels count from 1. Outside the table there are no limits, which medalFor turns into no medal
// and nextMedal into no target.
std::optional<MedalTimes> medalTimes(int level) {
    if (level < 1 || level > static_cast<int>(TARGET_SECONDS.size())) return std::nullopt;
    const auto& s = TARGET_SECONDS[static_cast<std::size_t>(level - 1)];
    return MedalTimes{s[0] * 1000, s[1] * 1000, s[2] * 1000};
}

// Limits are inclusive and tried from the fastest: on level 1, 12000 ms is gold, 12001 silver, and
// anything above 18000 earns nothing.
Medal medalFor(int level, double timeMs) {
    auto t = medalTimes(level);
    if (!t || !std::isfinite(timeMs) || timeMs <= 0) return Medal::None;
    if (timeMs <= t->gold) return Medal::Gold;
    if (timeMs <= t->silver) return Medal::Silver;
    if (timeMs <= t->bronze) return Medal::Bronze;
    return Medal::None;
}

// A ride of 12009 ms reads as 00:12.00. Cut to 12000 it is gold on level 1, where medalFor with
// the uncut time would say silver.
double shownTime(double timeMs) { return std::floor(timeMs / 10) * 10; }

Medal shownMedal(int level, double timeMs) { return medalFor(level, shownTime(timeMs)); }

// Having no best counts as having no medal, so bronze is the target. With gold already won the
// result is empty.
std::optional<MedalTarget> nextMedal(int level, std::optional<double> bestMs) {
    auto t = medalTimes(level);
    if (!t) return std::nullopt;
    switch (bestMs ? shownMedal(level, *bestMs) : Medal::None) {
        case Medal::None: return MedalTarget{Medal::Bronze, t->bronze};
        case Medal::Bronze: return MedalTarget{Medal::Silver, t->silver};
        case Medal::Silver: return MedalTarget{Medal::Gold, t->gold};
        case Medal::Gold: break;
    }
    return std::nullopt;
}

// 75500 ms is 755 tenths, written 01:15.5. One decimal is enough because the targets are whole or
// half seconds.
std::string targetTimeText(double ms) {
    const long tenths = static_cast<long>(std::floor(ms / 100));
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

// Rounds down just as shownTime does: 83456 ms gives 8345 hundredths, written 01:23.45.
std::string bestTimeText(double ms) {
    const long hundredths = static_cast<long>(std::floor(ms / 10));
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld.%02ld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

const char* medalName(Medal medal) {
    switch (medal) {
        case Medal::Gold: return "gold";
        case Medal::Silver: return "silver";
        case Medal::Bronze: return "bronze";
        case Medal::None: break;
    }
    return "";
}

// Medal frames start at 1, which leaves 0 to mean that there is no medal to show.
int medalFrame(Medal medal) {
    switch (medal) {
        case Medal::Gold: return 1;
        case Medal::Silver: return 2;
        case Medal::Bronze: return 3;
        case Medal::None: break;
    }
    return 0;
}

}  // namespace fw
