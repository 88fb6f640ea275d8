#pragma once
// A found ride as a `frostwheel-sim` script: a fresh game to the title, the race started as from
// the level grid, the held keys at their ticks, the run-out to the results and a final `dump`.

#include <string>

#include "tools/ridesearch/RideActions.h"

namespace fw::ridesearch {

/// The script of `ride` on `level`. The ride is cut at `finishTick` (the keys no longer reach
/// the bike from there); `handOffTick` is the race tick the results take over. `comment` lines
/// go at the top as `#` comments.
std::string rideScript(int level, const Ride& ride, int finishTick, int handOffTick, const std::string& comment);

/// The string value of `"key":"..."` in a JSON line, or "" if it has none.
std::string jsonString(const std::string& json, const std::string& key);
/// The number value of `"key":N` in a JSON line, or NaN if it has none.
double jsonNumber(const std::string& json, const std::string& key);

}  // namespace fw::ridesearch
