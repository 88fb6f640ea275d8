/*
 * Drives a pool of decoding threads through its public calls: bodies go in under ids, finished
 * pictures are polled out, and ids can be dropped on the way. The decode handed to the pool counts
 * its own calls and overlaps, which lets the tests see how many threads worked at once and hold
 * one decode in flight.
 */
#include "platform/net/curl/PictureWorkers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace fw {
namespace {

using namespace std::chrono_literals;

/// A decode that takes a while, and waits while the gate is shut; it notes how many run at once.
struct SlowDecode {
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::atomic<int> calls{0};
    std::atomic<bool> gateOpen{true};
    DecodedPicture operator()(const std::string&) {
        // Counted before the gate, so a test can tell that a decode has begun while the gate still
        // holds it.
        ++calls;
        while (!gateOpen) std::this_thread::sleep_for(1ms);
        const int now = ++running;
        int seen = most.load();
        // A failed exchange reloads `seen`, so the loop ends once this thread's count is stored or
        // a higher one is found.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(20ms);
        --running;
        return {PictureContent::NotRaster, nullptr};
    }
};

std::vector<std::pair<PictureWorkers::Id, DecodedPicture>> waitForFinished(PictureWorkers& workers, std::size_t n) {
    std::vector<std::pair<PictureWorkers::Id, DecodedPicture>> all;
    // Gives up after about five seconds, so lost results fail the caller's size check instead of
    // hanging it.
    for (int i = 0; i < 1000 && all.size() < n; ++i) {
        for (auto& f : workers.takeFinished()) all.push_back(std::move(f));
        std::this_thread::sleep_for(5ms);
    }
    return all;
}

TEST(PictureWorkers, DecodeNoMoreAtOnceThanTheyAreThreads) {
    SlowDecode decode;
    PictureWorkers workers(2, [&decode](const std::string& body) { return decode(body); });
    for (PictureWorkers::Id id = 1; id <= 6; ++id) workers.add(id, "body");
    EXPECT_EQ(waitForFinished(workers, 6).size(), 6u);
    EXPECT_EQ(decode.calls, 6);
    EXPECT_LE(decode.most, 2);
}

TEST(PictureWorkers, ADroppedBodyIsNeverHeardOfAndOneUnderWayIsSaidToBe) {
    SlowDecode decode;
    decode.gateOpen = false;
    PictureWorkers workers(1, [&decode](const std::string& body) { return decode(body); });
    workers.add(1, "under way");
    workers.add(2, "waiting");
    workers.add(3, "kept");
    while (decode.calls == 0) std::this_thread::sleep_for(1ms);
    // The only thread is now held inside body 1, so 2 and 3 must still be queued.
    workers.drop(1);
    workers.drop(2);
    EXPECT_TRUE(workers.decodingDropped());
    decode.gateOpen = true;
    auto finished = waitForFinished(workers, 1);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].first, 3u);
    EXPECT_EQ(decode.calls, 2) << "the waiting body was never decoded";
    EXPECT_FALSE(workers.decodingDropped());
}

}  // namespace
}  // namespace fw
