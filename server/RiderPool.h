#pragma once
// The server's checkers: a fixed number of processes forked from the server, each with a whole
// headless game of its own (a RideRider) that rides one submitted ride at a time. An HTTP worker
// hands its ride to a free checker and waits for the verdict; when none comes free in time the
// ride is not checked. Make the pool before the process starts threads of its own.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "server/RideChecks.h"

namespace fw::server {

class RiderPool {
public:
    /// Starts `count` checkers on `assetsDir` at the nice increment `niceness` (0: as the
    /// process) and returns once each has its game at the title. A checker ends with the server. Throws std::runtime_error
    /// naming the problem when a game cannot be made.
    RiderPool(const std::filesystem::path& assetsDir, int count, int niceness);
    ~RiderPool();
    RiderPool(const RiderPool&) = delete;
    RiderPool& operator=(const RiderPool&) = delete;

    /// The verdict on `bytes`, or nullopt when no checker came free within `wait`.
    std::optional<RideVerdict> check(std::string_view bytes, std::chrono::milliseconds wait);

    int size() const { return static_cast<int>(m_checkers.size()); }
    /// The checkers still riding (one that ended has left the pool).
    int alive() const { return size() - m_lost; }
    /// The number of levels the checkers' game has.
    int levelCount() const { return m_levelCount; }

private:
    struct Checker;
    void stopAll();

    std::vector<std::unique_ptr<Checker>> m_checkers;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<Checker*> m_idle;
    std::atomic<int> m_levelCount{0};
    /// Checkers that ended and left the pool.
    std::atomic<int> m_lost{0};
};

}  // namespace fw::server
