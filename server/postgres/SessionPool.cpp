/*
 * Lends PostgreSQL connections to one call at a time and opens them on demand up to a fixed
 * capacity. take hands out an idle connection or reserves a slot and connects; the Lease's
 * destructor passes the connection to giveBack, which keeps it or closes it. The mutex guards the
 * idle list and the open count, and is not held while connecting.
 */
#include "server/postgres/SessionPool.h"

#include "server/Store.h"
#include "server/postgres/Queries.h"

namespace fw::server::postgres {

std::string unavailableReason(const std::string& what, const std::exception& e) {
    std::string line = e.what();
    line = line.substr(0, line.find('\n'));
    return "PostgreSQL: " + what + (line.empty() ? "" : ": " + line);
}

SessionPool::SessionPool(std::string url, std::size_t capacity) : m_url(std::move(url)), m_capacity(capacity) {}

SessionPool::Lease::Lease(SessionPool& pool, std::unique_ptr<pqxx::connection> connection)
    : m_pool(pool), m_connection(std::move(connection)) {}

// Runs on exceptions as well, so a borrowed slot is always returned.
SessionPool::Lease::~Lease() { m_pool.giveBack(std::move(m_connection), m_lost); }

SessionPool::Lease SessionPool::take() {
    {
        std::unique_lock lock(m_mutex);
        if (!m_returned.wait_for(lock, std::chrono::seconds(10), [&] { return !m_idle.empty() || m_open < m_capacity; }))
            throw StoreUnavailable("PostgreSQL: no session came free in 10 s");
        if (!m_idle.empty()) {
            auto connection = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(connection));
        }
        // The slot is reserved before the lock is released, so callers connecting at the same time
        // cannot exceed the capacity.
        ++m_open;
    }
    try {
        return Lease(*this, connect());
    } catch (...) {
        // No Lease exists yet to return the slot, so it is done by hand.
        giveBack(nullptr, true);
        throw;
    }
}

std::unique_ptr<pqxx::connection> SessionPool::connect() const {
    try {
        auto connection = std::make_unique<pqxx::connection>(m_url);
        // A stalled database answers 503 in seconds rather than holding a worker for ever.
        pqxx::nontransaction(*connection).exec("SET statement_timeout = 10000; SET lock_timeout = 5000");
        // Prepared statements belong to one session, so every new connection needs the full set.
        for (const Query& q : QUERIES) connection->prepare(q.name, q.sql);
        return connection;
    } catch (const pqxx::broken_connection& e) {
        throw StoreUnavailable(unavailableReason("cannot connect", e));
    } catch (const pqxx::failure& e) {
        throw StoreUnavailable(unavailableReason("cannot open a session", e));
    }
}

void SessionPool::giveBack(std::unique_ptr<pqxx::connection> connection, bool lost) {
    std::vector<std::unique_ptr<pqxx::connection>> closing;
    {
        std::lock_guard lock(m_mutex);
        if (lost || !connection || !connection->is_open()) {
            // The idle ones most likely went down with it (a restart or a failover of the server).
            closing.swap(m_idle);
            // A null connection from a failed connect is pushed too, so its slot is counted. With
            // 3 idle and 2 lent, losing one lent closes 4 and leaves m_open at 1.
            closing.push_back(std::move(connection));
            m_open -= closing.size();
        } else {
            m_idle.push_back(std::move(connection));
        }
    }
    // Several slots may have come free at once, so all waiters are woken.
    m_returned.notify_all();
}

}  // namespace fw::server::postgres
