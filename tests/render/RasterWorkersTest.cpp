// The rasterising threads: every job of a batch runs exactly once, on the helpers and the caller
// alike, and a batch is over when `run` returns, one batch after another.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/sdl/RasterWorkers.h"

namespace fw {
namespace {

TEST(RasterWorkers, EveryJobOfEveryBatchRunsOnceBeforeRunReturns) {
    for (int threads : {0, 1, 3}) {
        RasterWorkers workers(threads);
        EXPECT_EQ(workers.lanes(), threads + 1);
        for (std::size_t count : {0u, 1u, 2u, 7u, 500u}) {
            // Back-to-back batches: a helper that missed a wake or ran a job twice shows here.
            for (int batch = 0; batch < 20; ++batch) {
                std::vector<std::atomic<int>> runs(count);
                workers.run(count, [&](std::size_t i) { runs[i].fetch_add(1); });
                for (std::size_t i = 0; i < count; ++i)
                    ASSERT_EQ(runs[i].load(), 1) << threads << " threads, job " << i << " of " << count;
            }
        }
    }
}

TEST(RasterWorkers, AWideBatchIsSharedWithTheHelpers) {
    RasterWorkers workers(3);
    std::mutex mutex;
    std::set<std::thread::id> ran;
    // Jobs long enough that the caller cannot take them all before the helpers wake.
    workers.run(64, [&](std::size_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> lock(mutex);
        ran.insert(std::this_thread::get_id());
    });
    EXPECT_GT(ran.size(), 1u);
    EXPECT_TRUE(ran.count(std::this_thread::get_id())) << "the caller takes its share";
}

}  // namespace
}  // namespace fw
