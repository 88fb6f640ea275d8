#include <cmath>
#include <iostream>

#include "code/Main.h"
#include "platform/core/OneLine.h"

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
    saveData->set("soundOn", m_shared.soundOn);
    saveData->set("currentLevel", m_shared.currentLevel);
    saveData->set("selectableLevel", progress.selectableLevel);
    saveData->set("difficultyMod", m_shared.difficultyMod);
    saveData->set("done", progress.done);
    if (saveData->flush()) {
        saveProblem.clear();
        return;
    }
    // The game plays on with its values in memory. The player hears of it once, not at every
    // race, until a save gets through again.
    bool told = !saveProblem.empty();
    saveProblem = oneLine("frostwheel: cannot save progress to " + saveData->lastWriteProblem());
    if (!told) std::cerr << saveProblem << '\n';
}

void Main::Load() {
    if (!saveData) return;
    // The record holds these five keys only: anything else an older or foreign file carried is
    // dropped here, before the first save could write it back.
    saveData->keepOnly({"soundOn", "currentLevel", "selectableLevel", "difficultyMod", "done"});
    if (auto v = storedFlag(*saveData, "soundOn")) m_shared.soundOn = *v;
    if (auto v = storedWhole(*saveData, "selectableLevel", 1, settings.totalLevels)) progress.selectableLevel = *v;
    // The play button starts the current level, so it must be one already unlocked; otherwise
    // the first level stands.
    if (auto v = storedWhole(*saveData, "currentLevel", 1, progress.selectableLevel)) m_shared.currentLevel = *v;
    if (auto v = storedWhole(*saveData, "difficultyMod", 0, 1)) m_shared.difficultyMod = *v;
    if (auto v = storedFlag(*saveData, "done")) progress.done = *v;
}

}  // namespace fw
