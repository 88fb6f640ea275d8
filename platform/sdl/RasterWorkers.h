#pragma once
// A few threads that rasterise art beside the game's own: a batch of independent jobs is shared
// out between them and the calling thread, and the call returns when every job has run. The
// browser's page has no threads to spare, so there the caller runs every job itself.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fw {

class RasterWorkers {
public:
    /// `threads` helpers besides the caller (0: the caller runs everything).
    explicit RasterWorkers(int threads);
    /// Waits for nothing: a batch is always over when `run` returns.
    ~RasterWorkers();
    RasterWorkers(const RasterWorkers&) = delete;
    RasterWorkers& operator=(const RasterWorkers&) = delete;

    /// Runs job(i) once for every i in [0, count), on the helpers and the calling thread, and
    /// returns when all have run. Jobs must not touch each other's data. Called from one thread.
    void run(std::size_t count, const std::function<void(std::size_t)>& job);

    /// How many jobs run at once: the helpers and the caller.
    int lanes() const { return static_cast<int>(m_pool.size()) + 1; }

    /// The helpers a renderer should have here: a core or so is left to the game, the window and
    /// the sound; none in the browser.
    static int threadsForThisMachine();

private:
    void work();
    /// Runs jobs of the current batch until none is left to take.
    void takeJobs(std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::condition_variable m_wake;     ///< a batch came, or the workers stop
    std::condition_variable m_settled;  ///< a batch's last job ended
    const std::function<void(std::size_t)>* m_job = nullptr;
    std::size_t m_count = 0, m_next = 0, m_running = 0;
    unsigned long m_batch = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_pool;
};

}  // namespace fw
