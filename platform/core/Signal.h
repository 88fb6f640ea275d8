#pragma once
// A small synchronous signal: handlers are called in subscription order on the game thread.
// Handlers may connect or disconnect (themselves or others) while the signal is being emitted.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace fw {

namespace detail {
struct SlotState {
    bool connected = true;
};
}  // namespace detail

/// Handle of one subscription. Copyable; `disconnect` on any copy ends the subscription.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::shared_ptr<detail::SlotState> state) : m_state(std::move(state)) {}
    void disconnect() {
        if (m_state) m_state->connected = false;
        m_state.reset();
    }
    bool connected() const { return m_state && m_state->connected; }

private:
    std::shared_ptr<detail::SlotState> m_state;
};

/// A connection that ends when it is destroyed or reassigned.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : m_conn(std::move(c)) {}  // NOLINT: implicit on purpose
    ScopedConnection(ScopedConnection&& other) noexcept : m_conn(std::move(other.m_conn)) { other.m_conn = {}; }
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            m_conn.disconnect();
            m_conn = std::move(other.m_conn);
            other.m_conn = {};
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { m_conn.disconnect(); }
    void disconnect() { m_conn.disconnect(); }
    bool connected() const { return m_conn.connected(); }

private:
    Connection m_conn;
};

template <typename... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    Connection connect(Handler handler) {
        auto state = std::make_shared<detail::SlotState>();
        m_slots.push_back({state, std::make_shared<Handler>(std::move(handler))});
        return Connection(state);
    }

    /// Calls every handler connected before the call began and still connected when its turn comes.
    void emit(Args... args) {
        auto slots = m_slots;  // handlers may change the list while we run
        for (auto& slot : slots) {
            if (slot.state->connected) (*slot.handler)(args...);
        }
        prune();
    }

    /// As emit, but stops before the next handler once `stop()` returns true (event propagation).
    template <typename Stop>
    void emitUntil(Stop stop, Args... args) {
        auto slots = m_slots;
        for (auto& slot : slots) {
            if (stop()) break;
            if (slot.state->connected) (*slot.handler)(args...);
        }
        prune();
    }

    bool empty() const {
        for (auto& s : m_slots)
            if (s.state->connected) return false;
        return true;
    }
    std::size_t connectedCount() const {
        std::size_t n = 0;
        for (auto& s : m_slots) n += s.state->connected ? 1 : 0;
        return n;
    }
    void disconnectAll() {
        for (auto& s : m_slots) s.state->connected = false;
        m_slots.clear();
    }

private:
    struct Slot {
        std::shared_ptr<detail::SlotState> state;
        std::shared_ptr<Handler> handler;
    };
    void prune() {
        std::erase_if(m_slots, [](const Slot& s) { return !s.state->connected; });
    }
    std::vector<Slot> m_slots;
};

}  // namespace fw
