/*
 * Loads two boolean choices from a key-value store into members and writes both back whenever a
 * setter changes one. The constructor's load also decides what the two load reports say. Without a
 * store, changes stay in memory.
 */
#include "platform/SettingsRecord.h"

#include <iostream>

#include "platform/core/OneLine.h"

namespace fw {

namespace {
constexpr const char* GHOSTS = "ghosts";
constexpr const char* FULL_SCREEN = "fullScreen";

bool storedFlagOr(const KeyValueStore& store, const char* key, bool fallback) {
    auto v = store.get(key);
    if (!v) return fallback;
    if (auto* b = std::get_if<bool>(&*v)) return *b;
    return fallback;
}
}  // namespace

SettingsRecord::SettingsRecord(std::unique_ptr<KeyValueStore> store) : m_store(std::move(store)) {
    if (!m_store) return;
    // Runs before the reads, so a bad value under any other key is not reported and later flushes
    // write these two alone.
    m_store->keepOnly({GHOSTS, FULL_SCREEN});
    m_ghostsOn = storedFlagOr(*m_store, GHOSTS, m_ghostsOn);
    m_fullScreen = storedFlagOr(*m_store, FULL_SCREEN, m_fullScreen);
    auto stored = [this](const char* key) {
        auto v = m_store->get(key);
        return v && std::holds_alternative<bool>(*v);
    };
    // The members cannot tell this: a stored ghosts value of true equals the default, yet
    // loadReport words the two cases differently.
    m_anyStored = stored(GHOSTS) || stored(FULL_SCREEN);
}

void SettingsRecord::setGhostsOn(bool on) {
    if (on == m_ghostsOn) return;
    m_ghostsOn = on;
    write();
}

void SettingsRecord::setFullScreen(bool on) {
    if (on == m_fullScreen) return;
    m_fullScreen = on;
    write();
}

std::string SettingsRecord::loadProblem() const { return m_store ? m_store->loadProblem() : std::string(); }

std::string SettingsRecord::loadReport() const {
    auto trouble = m_store ? m_store->trouble() : std::nullopt;
    if (!trouble) return "";
    return troubleLine(*trouble, m_anyStored ? "starting with the settings read before the damage"
                                             : "starting with the default settings");
}

void SettingsRecord::write() {
    if (!m_store) return;
    m_store->set(GHOSTS, m_ghostsOn);
    m_store->set(FULL_SCREEN, m_fullScreen);
    if (m_store->flush()) {
        m_writeProblem.clear();
        return;
    }
    // The choice holds for this run; the player hears once that it will not be kept.
    bool told = !m_writeProblem.empty();
    // The text is renewed on each failure but printed only on the first; a successful flush clears
    // it, so a later failure prints again.
    m_writeProblem = oneLine("frostwheel: cannot save settings to " + m_store->lastWriteProblem());
    if (!told) std::cerr << m_writeProblem << '\n';
}

}  // namespace fw
