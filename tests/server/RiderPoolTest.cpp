/*
 * Runs recorded rides through a pool of checkers, from several threads at once, and through a
 * single rider, and compares the verdicts with the recordings. An empty optional from the pool
 * means that no checker came free within the wait; a verdict, good or bad, means that the ride was
 * judged.
 */
#include "server/RiderPool.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "app/shared/RideRider.h"
#include "platform/AssetFolder.h"
#include "tests/server/RideFiles.h"

namespace fw::server {
namespace {

using namespace std::chrono_literals;

TEST(RiderPool, RidesSeveralAtOnceAsOneAtATime) {
    RiderPool pool(findAssetsFolder(), 4, 0);
    EXPECT_EQ(pool.size(), 4);
    EXPECT_EQ(pool.levelCount(), 20);
    // Twenty workers for four checkers: each ride waits its turn and rides as it does alone.
    std::vector<std::string> files;
    for (int level = 1; level <= 20; ++level) files.push_back(testing::recordedRide(level));
    std::vector<std::future<std::optional<RideVerdict>>> verdicts;
    // The tasks hold references to `pool` and to elements of `files`, so `files` must not grow
    // from here on. A future from std::async waits in its destructor, and `verdicts` is destroyed
    // first, so an early return from an ASSERT leaves no task with a dangling reference.
    for (const std::string& file : files)
        verdicts.push_back(std::async(std::launch::async, [&pool, &file] { return pool.check(file, 60s); }));
    for (int level = 1; level <= 20; ++level) {
        const std::optional<RideVerdict> v = verdicts[level - 1].get();
        ASSERT_TRUE(v) << level;
        EXPECT_TRUE(v->ok) << level << ": " << v->reason;
        EXPECT_EQ(v->level, level);
        EXPECT_EQ(v->ticks, testing::recordedRideRead(level).ticks);
    }
}

TEST(RiderPool, BusyPoolGivesUpAfterItsWait) {
    RiderPool pool(findAssetsFolder(), 1, 0);
    // Ten minutes of ticks keep the one checker busy while a second ride waits no time at all.
    Ride idle = testing::recordedRideRead(1);
    // One run without any flag, as long as a ride may be; `ticks` is set to agree with it.
    idle.runs = {{0, Ride::MAX_TICKS}};
    idle.ticks = Ride::MAX_TICKS;
    const std::string longRide = encodeRide(idle);
    auto busy = std::async(std::launch::async, [&] { return pool.check(longRide, 60s); });
    std::optional<RideVerdict> waited;
    for (int i = 0; i < 1000; ++i) {
        // The busy thread may not have started yet. Until it holds the checker this call gets a
        // verdict, and the loop tries again.
        waited = pool.check(testing::recordedRide(2), 0ms);
        if (!waited) break;
        std::this_thread::yield();
    }
    EXPECT_FALSE(waited) << "the pool was never busy";
    ASSERT_TRUE(busy.get());
    EXPECT_TRUE(pool.check(testing::recordedRide(2), 60s)->ok);
}

TEST(RideChecks, VerdictIsOfTheRideRidden) {
    RideRider rider(findAssetsFolder());
    const RideVerdict win = checkRideFile(rider, testing::recordedRide(4));
    EXPECT_TRUE(win.ok);
    EXPECT_EQ(win.ticks, testing::recordedRideRead(4).ticks);
    // Thirty ticks are a second and the division cuts: 100 ticks give 3333 ms. The cast comes
    // first so that the product is made in 64 bits.
    EXPECT_EQ(win.timeMs, static_cast<std::int64_t>(win.ticks) * 1000 / 30);
    // One byte too many, and no ride at all: 413 shows that the size is judged ahead of the
    // content.
    const RideVerdict big = checkRideFile(rider, std::string(MAX_RIDE_BYTES + 1, 'x'));
    EXPECT_EQ(big.status, 413);
    const RideVerdict other = checkRideFile(rider, testing::editedRide(4, [](Ride& r) { r.physicsVersion = 9; }));
    EXPECT_EQ(other.status, 409);
    EXPECT_EQ(other.physics, PHYSICS_VERSION);
}

}  // namespace
}  // namespace fw::server
