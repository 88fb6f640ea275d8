/*
 * Holds the fastest time of each level in a map and mirrors it into a key-value store when there
 * is one. The constructor loads the values that pass `usable`; after that a best changes by two
 * paths. recordWin takes only a faster time and flushes at once, while takeRideTime takes any
 * differing time and leaves the flush to writeTaken, so several levels can share one write. Both
 * prune the store's keys before they set a value.
 */
#include "code/BestTimes.h"

#include <cmath>
#include <iostream>
#include <vector>

#include "platform/core/OneLine.h"

namespace fw {

BestTimes::BestTimes(std::unique_ptr<KeyValueStore> store, int levels) : m_store(std::move(store)), m_levels(levels) {
    if (!m_store) return;
    for (int level = 1; level <= m_levels; ++level) {
        auto v = m_store->get(keyOf(level));
        auto* ms = v ? std::get_if<double>(&*v) : nullptr;
        if (ms && usable(*ms)) m_best[level] = *ms;
    }
    m_bestsRead = m_best.size();
    keepOnlyTheGoodOnes();
}

bool BestTimes::usable(double timeMs) { return std::isfinite(timeMs) && timeMs > 0 && timeMs <= LONGEST_MS; }

// The record holds the levels with a usable best and nothing else, so a damaged value is never
// written back and a foreign key drops out at the next write.
void BestTimes::keepOnlyTheGoodOnes() {
    std::vector<std::string> keys;
    for (auto& [level, ms] : m_best) keys.push_back(keyOf(level));
    // keepOnly with no keys would keep every key; no level is numbered 0.
    if (keys.empty()) keys.push_back(keyOf(0));
    m_store->keepOnly(std::move(keys));
}

std::optional<double> BestTimes::best(int level) const {
    auto it = m_best.find(level);
    if (it == m_best.end()) return std::nullopt;
    return it->second;
}

bool BestTimes::recordWin(int level, double timeMs) {
    if (level < 1 || level > m_levels || !usable(timeMs)) return false;
    // An equal time is no new best: with 15300 ms held, 15300 returns false and 15299 is taken.
    if (auto old = best(level); old && *old <= timeMs) return false;
    m_best[level] = timeMs;
    if (!m_store) return true;
    keepOnlyTheGoodOnes();
    m_store->set(keyOf(level), timeMs);
    write();
    return true;
}

bool BestTimes::write() {
    if (m_store->flush()) {
        // Emptying the text also lets a later failure reach stderr again; failures in a row print
        // once.
        m_writeProblem.clear();
        return true;
    }
    // The best holds for this run; the player hears once that it will not be kept.
    bool told = !m_writeProblem.empty();
    m_writeProblem = oneLine("frostwheel: cannot save best times to " + m_store->lastWriteProblem());
    if (!told) std::cerr << m_writeProblem << '\n';
    return false;
}

bool BestTimes::takeRideTime(int level, double timeMs) {
    if (level < 1 || level > m_levels || !usable(timeMs)) return false;
    // Only an equal time is turned away: with 15000 ms on record and a ride of 15300 ms, the
    // slower 15300 becomes the best.
    if (auto old = best(level); old && *old == timeMs) return false;
    m_best[level] = timeMs;
    if (!m_store) return true;
    if (m_store->trouble()) m_fromRides.push_back(level);
    keepOnlyTheGoodOnes();
    m_store->set(keyOf(level), timeMs);
    m_taken = true;
    return true;
}

void BestTimes::writeTaken() {
    if (!m_taken || !m_store) return;
    // Dropped before the write, so a failed write is not repeated until a ride's time changes a
    // best again.
    m_taken = false;
    write();
}

std::string BestTimes::loadReport() const {
    auto trouble = m_store ? m_store->trouble() : std::nullopt;
    if (!trouble) return "";
    std::string outcome = m_bestsRead ? "starting with the best times read before the damage"
                                      : "starting with no best times";
    // With nothing read and rides taken for levels 2, 5 and 7, the text becomes "starting with no
    // best times but the kept rides' own times for levels 2, 5 and 7".
    if (!m_fromRides.empty()) {
        outcome += m_bestsRead ? " and" : " but";
        outcome += " the kept rides' own times for level";
        if (m_fromRides.size() > 1) outcome += "s";
        for (std::size_t i = 0; i < m_fromRides.size(); ++i)
            outcome += (i == 0 ? " " : i + 1 == m_fromRides.size() ? " and " : ", ") + std::to_string(m_fromRides[i]);
    }
    return troubleLine(*trouble, outcome);
}

std::map<std::string, StoredValue> BestTimes::storedValues() const {
    std::map<std::string, StoredValue> out;
    if (!m_store) return out;
    for (int level = 1; level <= m_levels; ++level)
        if (auto v = m_store->get(keyOf(level))) out.emplace(keyOf(level), *v);
    return out;
}

}  // namespace fw
