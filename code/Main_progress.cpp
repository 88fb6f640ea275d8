#include <cmath>
#include <iostream>
#include <vector>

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
    bool anyTaken = false;
    if (saveData) {
        // The record holds these five keys only: anything else an older or foreign file carried
        // is dropped here, before the first save could write it back.
        saveData->keepOnly({"soundOn", "currentLevel", "selectableLevel", "difficultyMod", "done"});
        auto take = [&anyTaken](auto value, auto& field) {
            if (!value) return;
            field = *value;
            anyTaken = true;
        };
        take(storedFlag(*saveData, "soundOn"), m_shared.soundOn);
        take(storedWhole(*saveData, "selectableLevel", 1, settings.totalLevels), progress.selectableLevel);
        // The play button starts the current level, so it must be one already unlocked; otherwise
        // the first level stands.
        take(storedWhole(*saveData, "currentLevel", 1, progress.selectableLevel), m_shared.currentLevel);
        take(storedWhole(*saveData, "difficultyMod", 0, 1), m_shared.difficultyMod);
        take(storedFlag(*saveData, "done"), progress.done);
    }
    // Every record is read by now (Load runs once, at start-up): each one that could not be read
    // whole is told once, on its own line, and nowhere on the screen.
    std::vector<std::string> lines;
    if (auto trouble = saveData ? saveData->trouble() : std::nullopt)
        lines.push_back(troubleLine(*trouble, anyTaken ? "starting with the progress read before the damage"
                                                       : "starting with no saved progress"));
    if (std::string line = m_settingsRecord->loadReport(); !line.empty()) lines.push_back(line);
    for (std::string& line : m_bestRides->loadReport()) lines.push_back(std::move(line));
    for (const std::string& line : lines) std::cerr << line << '\n';
}

}  // namespace fw
