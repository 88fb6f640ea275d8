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
/// The medal's name as the runner's dump shows it: "gold", "silver", "bronze", or "" for none.
const char* medalName(Medal medal);
/// The frame of the "Medal" and "TileMedal" clips that shows it: 1 gold, 2 silver, 3 bronze.
int medalFrame(Medal medal);

}  // namespace fw
