#include "server/RiderPool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/shared/RideRider.h"

namespace fw::server {

struct RiderPool::Checker {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable woken;
    std::string_view job;
    std::promise<RideVerdict>* answer = nullptr;
    bool stopping = false;
};

RiderPool::RiderPool(const std::filesystem::path& assetsDir, int count, int niceness) {
    std::vector<std::future<void>> ready;
    for (int i = 0; i < count; ++i) {
        auto checker = std::make_unique<Checker>();
        auto started = std::make_shared<std::promise<void>>();
        ready.push_back(started->get_future());
        Checker& c = *checker;
        c.thread = std::thread([this, &c, assetsDir, niceness, started] {
            // Each game is made on the thread that rides it, so they are made side by side.
            std::unique_ptr<RideRider> rider;
            try {
                // On Linux a thread's nice value is its own: the checks yield to the workers
                // that read the boards.
                if (niceness > 0) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness);
                rider = std::make_unique<RideRider>(assetsDir);
                m_levelCount = static_cast<int>(rider->levelHashes().size());
                started->set_value();
            } catch (...) {
                started->set_exception(std::current_exception());
                return;
            }
            for (;;) {
                std::unique_lock lock(c.mutex);
                c.woken.wait(lock, [&] { return c.stopping || c.answer; });
                if (!c.answer) return;
                std::promise<RideVerdict>* answer = c.answer;
                const std::string_view job = c.job;
                lock.unlock();
                try {
                    answer->set_value(checkRideFile(*rider, job));
                } catch (...) {
                    answer->set_exception(std::current_exception());
                }
                lock.lock();
                c.answer = nullptr;
                c.woken.notify_all();
            }
        });
        m_checkers.push_back(std::move(checker));
    }
    std::string problem;
    for (auto& f : ready) {
        try {
            f.get();
        } catch (const std::exception& e) {
            if (problem.empty()) problem = e.what();
        }
    }
    for (auto& c : m_checkers) m_idle.push_back(c.get());
    if (!problem.empty()) {
        stopAll();
        throw std::runtime_error("a checker's game could not be made: " + problem);
    }
}

RiderPool::~RiderPool() { stopAll(); }

void RiderPool::stopAll() {
    for (auto& c : m_checkers) {
        {
            std::lock_guard lock(c->mutex);
            c->stopping = true;
        }
        c->woken.notify_one();
    }
    for (auto& c : m_checkers)
        if (c->thread.joinable()) c->thread.join();
    m_checkers.clear();
}

std::optional<RideVerdict> RiderPool::check(std::string_view bytes, std::chrono::milliseconds wait) {
    Checker* checker = nullptr;
    {
        std::unique_lock lock(m_mutex);
        if (!m_freed.wait_for(lock, wait, [&] { return !m_idle.empty(); })) return std::nullopt;
        checker = m_idle.back();
        m_idle.pop_back();
    }
    std::promise<RideVerdict> answer;
    std::future<RideVerdict> verdict = answer.get_future();
    {
        std::lock_guard lock(checker->mutex);
        checker->job = bytes;
        checker->answer = &answer;
    }
    checker->woken.notify_one();
    // A ride is at most ten minutes of ticks, so the wait for its verdict has an end.
    std::optional<RideVerdict> out;
    std::exception_ptr failure;
    try {
        out = verdict.get();
    } catch (...) {
        failure = std::current_exception();
    }
    {
        // The checker lets go of the job before it is handed the next one.
        std::unique_lock lock(checker->mutex);
        checker->woken.wait(lock, [&] { return checker->answer == nullptr; });
    }
    {
        std::lock_guard lock(m_mutex);
        m_idle.push_back(checker);
    }
    m_freed.notify_one();
    if (failure) std::rethrow_exception(failure);
    return out;
}

}  // namespace fw::server
