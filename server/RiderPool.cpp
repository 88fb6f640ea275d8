#include "server/RiderPool.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "app/shared/RideRider.h"
#include "server/Log.h"

namespace fw::server {

// Each checker is a process of its own, forked from the server, that owns one whole game and
// rides one ride at a time for it over a socket pair. Threads would share the physics library's
// global counters, which every collision test writes: fourteen checkers on fourteen threads rode
// half as fast each as one alone, and as processes they ride as fast as one.

namespace {

/// Whole writes and reads of a socket, through interruptions and short transfers.
bool writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, void* data, std::size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeText(int fd, std::string_view text) {
    const auto size = static_cast<std::uint32_t>(text.size());
    return writeAll(fd, &size, sizeof size) && writeAll(fd, text.data(), text.size());
}

bool readText(int fd, std::string& text, std::uint32_t limit) {
    std::uint32_t size = 0;
    if (!readAll(fd, &size, sizeof size) || size > limit) return false;
    text.resize(size);
    return readAll(fd, text.data(), size);
}

/// A verdict's fixed part: what crosses the socket beside its two texts.
struct VerdictNumbers {
    std::int64_t timeMs;
    std::uint32_t ticks;
    std::int32_t level, status, physics;
    std::uint8_t ok;
};

bool writeVerdict(int fd, const RideVerdict& v) {
    const VerdictNumbers n{v.timeMs, v.ticks, v.level, v.status, v.physics, static_cast<std::uint8_t>(v.ok)};
    return writeAll(fd, &n, sizeof n) && writeText(fd, v.error) && writeText(fd, v.reason);
}

bool readVerdict(int fd, RideVerdict& v) {
    VerdictNumbers n{};
    if (!readAll(fd, &n, sizeof n) || !readText(fd, v.error, 1 << 16) || !readText(fd, v.reason, 1 << 16))
        return false;
    v.timeMs = n.timeMs;
    v.ticks = n.ticks;
    v.level = n.level;
    v.status = n.status;
    v.physics = n.physics;
    v.ok = n.ok != 0;
    return true;
}

/// The checker process: makes its game, says how many levels it has (or why it has none), then
/// answers each ride with its verdict until the server closes the socket.
[[noreturn]] void runChecker(int fd, const std::filesystem::path& assetsDir, int niceness) {
    // A checker never outlives its server, however the server ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A stop sent to the whole process group (Ctrl-C, a service manager) is the server's to
    // act on: it lets the rides being checked finish, then ends its checkers.
    signal(SIGTERM, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    if (niceness > 0) setpriority(PRIO_PROCESS, 0, niceness);
    std::unique_ptr<RideRider> rider;
    try {
        rider = std::make_unique<RideRider>(assetsDir);
    } catch (const std::exception& e) {
        const std::int32_t failed = -1;
        writeAll(fd, &failed, sizeof failed);
        writeText(fd, e.what());
        _exit(1);
    }
    const auto levels = static_cast<std::int32_t>(rider->levelHashes().size());
    if (!writeAll(fd, &levels, sizeof levels)) _exit(1);
    std::string ride;
    while (readText(fd, ride, static_cast<std::uint32_t>(MAX_RIDE_BYTES + 1))) {
        RideVerdict verdict;
        try {
            verdict = checkRideFile(*rider, ride);
        } catch (const std::exception& e) {
            verdict.status = 422;
            verdict.error = "ride-invalid";
            verdict.reason = std::string("the ride could not be ridden: ") + e.what();
        }
        if (!writeVerdict(fd, verdict)) break;
    }
    _exit(0);
}

}  // namespace

struct RiderPool::Checker {
    pid_t pid = -1;
    int fd = -1;  ///< the server's end of the socket pair
};

RiderPool::RiderPool(const std::filesystem::path& assetsDir, int count, int niceness) {
    for (int i = 0; i < count; ++i) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            stopAll();
            throw std::runtime_error(std::string("a checker's socket cannot be made: ") + std::strerror(errno));
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(pair[0]);
            ::close(pair[1]);
            stopAll();
            throw std::runtime_error(std::string("a checker cannot be started: ") + std::strerror(errno));
        }
        if (pid == 0) {
            ::close(pair[0]);
            for (const auto& c : m_checkers) ::close(c->fd);
            runChecker(pair[1], assetsDir, niceness);
        }
        ::close(pair[1]);
        auto checker = std::make_unique<Checker>();
        checker->pid = pid;
        checker->fd = pair[0];
        m_checkers.push_back(std::move(checker));
    }
    // The games are made side by side; each says when it is ready.
    std::string problem;
    for (auto& c : m_checkers) {
        std::int32_t levels = 0;
        if (!readAll(c->fd, &levels, sizeof levels)) {
            if (problem.empty()) problem = "a checker ended before its game was made";
            continue;
        }
        if (levels < 0) {
            std::string why;
            readText(c->fd, why, 1 << 16);
            if (problem.empty()) problem = why;
            continue;
        }
        m_levelCount = levels;
    }
    if (!problem.empty()) {
        stopAll();
        throw std::runtime_error("a checker's game could not be made: " + problem);
    }
    for (auto& c : m_checkers) m_idle.push_back(c.get());
}

RiderPool::~RiderPool() { stopAll(); }

void RiderPool::stopAll() {
    // A closed socket ends a checker's loop; the kill is for one busy with a ride.
    for (auto& c : m_checkers) {
        if (c->pid < 0) continue;  // ended and reaped already
        ::close(c->fd);
        ::kill(c->pid, SIGKILL);
    }
    for (auto& c : m_checkers)
        if (c->pid >= 0) ::waitpid(c->pid, nullptr, 0);
    m_checkers.clear();
}

std::optional<RideVerdict> RiderPool::check(std::string_view bytes, std::chrono::milliseconds wait) {
    Checker* checker = nullptr;
    {
        std::unique_lock lock(m_mutex);
        // With every checker gone nothing will come free: no wait.
        if (!m_freed.wait_for(lock, wait, [&] { return !m_idle.empty() || alive() == 0; }) || m_idle.empty())
            return std::nullopt;
        checker = m_idle.back();
        m_idle.pop_back();
    }
    RideVerdict verdict;
    // A ride is at most ten minutes of ticks, so the wait for its verdict has an end.
    const bool answered = writeText(checker->fd, bytes) && readVerdict(checker->fd, verdict);
    if (!answered) {
        // The checker is gone (it cannot be made again in a server with threads): it leaves the
        // pool, and this ride is answered as when no checker is free.
        ::kill(checker->pid, SIGKILL);
        ::waitpid(checker->pid, nullptr, 0);
        ::close(checker->fd);
        checker->pid = -1;
        checker->fd = -1;
        logFailure("a checker ended; " + std::to_string(m_checkers.size() - ++m_lost) + " are left");
        m_freed.notify_one();
        return std::nullopt;
    }
    {
        std::lock_guard lock(m_mutex);
        m_idle.push_back(checker);
    }
    m_freed.notify_one();
    return verdict;
}

}  // namespace fw::server
