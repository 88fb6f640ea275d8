#include <cmath>

#include "code/Main.h"

namespace fw {

namespace {
// A stored value is taken only when it has the right type and lies in the range the game
// itself writes; anything else leaves the default standing, so a damaged record never stops
// the game or carries a bad value into it.
std::optional<bool> storedFlag(const KeyValueStore& store, const char* key) {
    auto v = store.get(key);
    if (!v) return std::nullopt;
    if (auto* b = std::get_if<bool>(&*v)) return *b;
    return std::nullopt;
}

std::optional<double> storedWhole(const KeyValueStore& store, const char* key, double lowest, double highest) {
    auto v = store.get(key);
    if (!v) return std::nullopt;
    auto* d = std::get_if<double>(&*v);
    if (!d || !std::isfinite(*d) || *d != std::floor(*d) || *d < lowest || *d > highest) return std::nullopt;
    return *d;
}
}  // namespace

void Main::Save() {
    if (!saveData) return;
    saveData->set("soundOn", s.soundOn);
    saveData->set("currentLevel", s.currentLevel);
    saveData->set("selectableLevel", selectableLevel);
    saveData->set("difficultyMod", s.difficultyMod);
    saveData->set("done", done);
    saveData->flush();
}

void Main::Load() {
    if (!saveData) return;
    if (auto v = storedFlag(*saveData, "soundOn")) s.soundOn = *v;
    if (auto v = storedWhole(*saveData, "currentLevel", 1, totalLevels)) s.currentLevel = *v;
    if (auto v = storedWhole(*saveData, "selectableLevel", 1, totalLevels)) selectableLevel = *v;
    if (auto v = storedWhole(*saveData, "difficultyMod", 0, 1)) s.difficultyMod = *v;
    if (auto v = storedFlag(*saveData, "done")) done = *v;
}

}  // namespace fw
