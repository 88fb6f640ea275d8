#pragma once
// A cache of drawable things (textures and what they were made from) kept within a byte budget:
// the least recently used go first, but never one that the latest draws still use.

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace fw {

/// `Value` has `std::size_t bytes() const` (what it holds now) and `void release()` (frees it).
/// Uses are stamped with a number that only grows (the renderer counts its draws).
template <typename Value>
class ByteCache {
public:
    explicit ByteCache(std::size_t budget = 0) : m_budget(budget) {}
    ~ByteCache() { clear(); }
    ByteCache(const ByteCache&) = delete;
    ByteCache& operator=(const ByteCache&) = delete;

    std::size_t bytes() const { return m_bytes; }
    std::size_t budget() const { return m_budget; }
    std::size_t size() const { return m_index.size(); }
    /// The most bytes held at any time since the cache was made or `resetPeak` was called.
    std::size_t peak() const { return m_peak; }
    void resetPeak() { m_peak = m_bytes; }
    void setBudget(std::size_t budget) { m_budget = budget; }

    /// The entry, marked as used at `stamp`; nullptr when there is none.
    Value* find(const std::string& key, long stamp) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return nullptr;
        touch(it->second, stamp);
        return &it->second->value;
    }
    /// The entry without marking it used.
    Value* peek(const std::string& key) {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &it->second->value;
    }

    /// Adds (or replaces) an entry used at `stamp`. Call `evict` afterwards to keep to the budget.
    Value& insert(const std::string& key, Value value, long stamp) {
        erase(key);
        m_order.push_front(Node{key, std::move(value), stamp, 0});
        m_index[key] = m_order.begin();
        recount(key);
        return m_order.front().value;
    }

    /// Takes note that an entry's size changed (a picture being built, or trimmed when done).
    void recount(const std::string& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return;
        m_bytes -= it->second->charged;
        it->second->charged = it->second->value.bytes();
        m_bytes += it->second->charged;
        if (m_bytes > m_peak) m_peak = m_bytes;
    }

    void erase(const std::string& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return;
        drop(it->second);
        m_index.erase(it);
    }

    /// Drops least recently used entries until the cache holds at most `budget() - room` bytes,
    /// keeping every entry used at `keepFrom` or later. True when that was reached.
    bool evict(long keepFrom, std::size_t room = 0) {
        const std::size_t target = room >= m_budget ? 0 : m_budget - room;
        auto it = m_order.end();
        while (m_bytes > target && it != m_order.begin()) {
            --it;
            if (it->lastUsed >= keepFrom) continue;
            auto victim = it++;
            m_index.erase(victim->key);
            drop(victim);
        }
        return m_bytes <= target;
    }

    /// Drops every entry for which `pred(key, value)` is true.
    template <typename Pred>
    void eraseIf(Pred pred) {
        for (auto it = m_order.begin(); it != m_order.end();) {
            if (!pred(it->key, it->value)) {
                ++it;
                continue;
            }
            auto victim = it++;
            m_index.erase(victim->key);
            drop(victim);
        }
    }

    /// Bytes held by entries used at `stamp` or later.
    std::size_t bytesUsedSince(long stamp) const {
        std::size_t n = 0;
        for (const Node& node : m_order)
            if (node.lastUsed >= stamp) n += node.charged;
        return n;
    }

    template <typename Fn>
    void forEach(Fn fn) {
        for (auto& node : m_order) fn(node.key, node.value);
    }

    void clear() {
        for (auto& node : m_order) node.value.release();
        m_order.clear();
        m_index.clear();
        m_bytes = 0;
    }

private:
    struct Node {
        std::string key;
        Value value;
        long lastUsed;
        std::size_t charged;  ///< the bytes counted for it
    };
    using Iter = typename std::list<Node>::iterator;

    void touch(Iter it, long stamp) {
        if (stamp > it->lastUsed) it->lastUsed = stamp;
        if (it != m_order.begin()) m_order.splice(m_order.begin(), m_order, it);
    }
    void drop(Iter it) {
        m_bytes -= it->charged;
        it->value.release();
        m_order.erase(it);
    }

    std::list<Node> m_order;  ///< most recently used first
    std::unordered_map<std::string, Iter> m_index;
    std::size_t m_budget;
    std::size_t m_bytes = 0;
    std::size_t m_peak = 0;
};

}  // namespace fw
