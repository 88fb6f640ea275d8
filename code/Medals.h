#pragma once
// Medals for a level's race time: three target times a level, gold the hardest. How the times
// were set is told in docs/medals.md.

#include <optional>
#include <string>

namespace fw {

enum class Medal { None, Bronze, Silver, Gold };

/// A level's three target times in milliseconds of race time (`gameTime`), gold < silver < bronze.
struct MedalTimes {
    double gold = 0, silver = 0, bronze = 0;
};

/// The target times of `level` (1 to 20); nullopt for any other number.
std::optional<MedalTimes> medalTimes(int level);
/// The medal a race time earns on `level`: the best one whose target it meets (at or under).
Medal medalFor(int level, double timeMs);
/// A time as the results and the level select show it: cut, never rounded up, to hundredths of
/// a second, so that a shown time never looks better than the ride.
double shownTime(double timeMs);
/// The medal the screens show for a time: that of the time as shown (shownTime), so that a best
/// that reads "00:12.00" stands beside the medal that 12.00 seconds earn.
Medal shownMedal(int level, double timeMs);

/// A medal still to be won and the race time it asks for.
struct MedalTarget {
    Medal medal = Medal::None;
    double timeMs = 0;
};
/// The medal above the one the level's best holds as shown (bronze without a best) and its
/// target; nullopt once gold is held, and for a level out of range.
std::optional<MedalTarget> nextMedal(int level, std::optional<double> bestMs);
/// A target time as minutes, seconds and tenths ("00:14.5"): every target is a half second.
std::string targetTimeText(double ms);
/// The medal's name as the runner's dump shows it: "gold", "silver", "bronze", or "" for none.
const char* medalName(Medal medal);
/// A time as the results show a best ("00:11.53"): minutes, seconds and hundredths of shownTime.
std::string bestTimeText(double ms);
/// The frame of the "Medal" and "TileMedal" clips that shows it: 1 gold, 2 silver, 3 bronze.
int medalFrame(Medal medal);

}  // namespace fw
