/*
 * Looks up and prunes records held in a map.
 */
#include "platform/headless/MemoryRecords.h"

#include <algorithm>

namespace fw {

std::optional<StoredValue> MemoryKeyValueStore::get(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

void MemoryKeyValueStore::keepOnly(std::vector<std::string> keys) {
    // `erase` returns the next iterator, so the loop header has no increment; an empty `keys`
    // removes every record.
    for (auto it = m_values.begin(); it != m_values.end();)
        it = std::find(keys.begin(), keys.end(), it->first) == keys.end() ? m_values.erase(it) : std::next(it);
}

}  // namespace fw
