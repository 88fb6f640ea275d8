#pragma once
// The PostgreSQL store's connections: made when a call needs one, each with every statement the
// store runs prepared on it, and lent to one call at a time. A connection that breaks is dropped
// with the idle ones (a restarted or failed-over server takes them all), so the next call
// connects again.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pqxx/pqxx>

namespace fw::server::postgres {

class SessionPool {
public:
    /// Connects at most `capacity` sessions to `url` at once; callers beyond them wait.
    SessionPool(std::string url, std::size_t capacity);

    /// One connection lent to one call, given back when the lease ends.
    class Lease {
    public:
        Lease(SessionPool& pool, std::unique_ptr<pqxx::connection> connection);
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        pqxx::connection& connection() { return *m_connection; }
        /// The connection is broken: it is closed instead of given back.
        void lost() { m_lost = true; }

    private:
        SessionPool& m_pool;
        std::unique_ptr<pqxx::connection> m_connection;
        bool m_lost = false;
    };

    /// An idle connection, or a new one; throws StoreUnavailable when the server cannot be reached.
    Lease take();

private:
    std::unique_ptr<pqxx::connection> connect() const;
    void giveBack(std::unique_ptr<pqxx::connection> connection, bool lost);

    const std::string m_url;
    const std::size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<pqxx::connection>> m_idle;
    std::size_t m_open = 0;  ///< lent and idle connections, and those being made
};

/// "PostgreSQL: <what>" with the first line of a library message (libpq's lines never hold a
/// password, but its later lines repeat the host and port at length).
std::string unavailableReason(const std::string& what, const std::exception& e);

}  // namespace fw::server::postgres
