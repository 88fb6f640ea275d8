/*
 * Shares a batch of jobs between helper threads and the caller, with one mutex guarding the batch
 * state. run publishes the batch, then works through it in takeJobs beside the helpers, claiming
 * indices under the lock and running jobs outside it.
 */
#include "platform/sdl/RasterWorkers.h"

#include <algorithm>

namespace fw {

RasterWorkers::RasterWorkers(int threads) {
#ifdef __EMSCRIPTEN__
    threads = 0;
#endif
    for (int i = 0; i < threads; ++i) m_pool.emplace_back([this] { work(); });
}

RasterWorkers::~RasterWorkers() {
    {
        // Set under the lock, so a helper about to sleep cannot miss it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_pool) t.join();
}

int RasterWorkers::threadsForThisMachine() {
#ifdef __EMSCRIPTEN__
    return 0;
#else
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // 8 cores give 3 helpers, 2 give 1; an unknown count reads as 0 and gives none.
    return std::clamp(cores - 1, 0, 3);
#endif
}

void RasterWorkers::run(std::size_t count, const std::function<void(std::size_t)>& job) {
    if (count == 0) return;
    if (m_pool.empty() || count == 1) {
        for (std::size_t i = 0; i < count; ++i) job(i);
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_job = &job;
    m_count = count;
    m_next = 0;
    ++m_batch;
    m_wake.notify_all();
    takeJobs(lock);
    // Helpers may still be inside jobs after the last index is claimed, and they use the caller's
    // `job`.
    m_settled.wait(lock, [this] { return m_next >= m_count && m_running == 0; });
    m_job = nullptr;
    m_count = 0;
}

void RasterWorkers::takeJobs(std::unique_lock<std::mutex>& lock) {
    while (m_job && m_next < m_count) {
        const std::size_t i = m_next++;
        const auto* job = m_job;
        ++m_running;
        lock.unlock();
        (*job)(i);
        lock.lock();
        --m_running;
    }
    if (m_next >= m_count && m_running == 0) m_settled.notify_all();
}

void RasterWorkers::work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    unsigned long seen = 0;
    for (;;) {
        // A helper waking after the batch is used up goes back to sleep.
        m_wake.wait(lock, [&] { return m_stopping || (m_batch != seen && m_job && m_next < m_count); });
        if (m_stopping) return;
        seen = m_batch;
        takeJobs(lock);
    }
}

}  // namespace fw
