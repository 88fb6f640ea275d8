// The network watcher: its throttle on its own, and, where the test may change the network
// (root with `ip`), the kernel's notifications through a throwaway interface.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/sdl/NetworkWatcher.h"

namespace fw {
namespace {

TEST(ReportThrottle, ABurstBecomesOneReportAndALateChangeIsHeldNotLost) {
    struct Step {
        bool changed;
        double nowMs;
        bool reported;
    } steps[] = {
        {false, 0, false},   {true, 10, true},      {true, 20, false},   {true, 500, false},
        {false, 1009, false}, {false, 1010, true},  {false, 1500, false}, {false, 5000, false},
        {true, 5000, true},  {false, 9000, false},
    };
    ReportThrottle throttle(1000);
    for (auto& s : steps) EXPECT_EQ(throttle.update(s.changed, s.nowMs), s.reported) << "at " << s.nowMs;
}

#ifdef __linux__

TEST(NetworkWatcher, ListensWithoutPrivileges) {
    NetworkWatcher watcher;
    EXPECT_TRUE(watcher.available());
}

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

const std::string LINK = "fwtest0";
const std::string LOOPBACK_ADDRESS = "127.3.7.9/32";

/// Root only: an interface of its own that no other program uses, removed afterwards.
class NetworkChanges : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "changing the network needs root";
        if (!run("ip -V")) GTEST_SKIP() << "no `ip` command";
        run("ip link del " + LINK);
        if (!addLink()) GTEST_SKIP() << "cannot add a test interface here";
    }
    void TearDown() override {
        run("ip link del " + LINK);
        run("ip addr del " + LOOPBACK_ADDRESS + " dev lo");
    }

    static bool addLink() {
        // Containers often lack the dummy driver; ifb behaves alike for this. No IPv6 address
        // of its own: one arriving late would be a change the steps did not make.
        return (run("ip link add " + LINK + " type dummy") || run("ip link add " + LINK + " type ifb")) &&
               run("ip link set " + LINK + " addrgenmode none");
    }

    /// Whether the watcher reports a change within `waitMs`. Its own time runs far ahead of the
    /// real one, so its once-a-second throttle never holds a report back here.
    bool reported(NetworkWatcher& watcher, int waitMs) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        do {
            m_virtualMs += 10'000;
            if (watcher.poll(m_virtualMs)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }
    double m_virtualMs = 0;
};

TEST_F(NetworkChanges, OnlyUpDownAndAddressChangesOutsideLoopbackCount) {
    NetworkWatcher watcher;
    ASSERT_TRUE(watcher.available());
    struct Step {
        std::string command;
        bool counts;
    } steps[] = {
        {"true", false},  // the interface there before the watcher began is not news
        {"ip link set " + LINK + " mtu 1400", false},
        {"ip addr add " + LOOPBACK_ADDRESS + " dev lo", false},
        {"ip addr del " + LOOPBACK_ADDRESS + " dev lo", false},
        {"ip link set " + LINK + " up", true},
        {"ip link set " + LINK + " mtu 1300", false},
        {"ip addr add 10.251.0.1/24 dev " + LINK, true},
        {"ip link set " + LINK + " down", true},
        {"ip link del " + LINK, true},
    };
    for (auto& s : steps) {
        ASSERT_TRUE(run(s.command)) << s.command;
        // The kernel queues its notices before `ip` returns; a short look suffices for silence.
        EXPECT_EQ(reported(watcher, s.counts ? 2000 : 150), s.counts) << s.command;
    }
}

TEST_F(NetworkChanges, AnInterfaceUpBeforeTheWatcherBeganIsNotNew) {
    ASSERT_TRUE(run("ip link set " + LINK + " up"));
    NetworkWatcher watcher;
    ASSERT_TRUE(run("ip link set " + LINK + " mtu 1400"));
    EXPECT_FALSE(reported(watcher, 150));
}

TEST_F(NetworkChanges, ANewInterfaceCountsOnceItIsUp) {
    run("ip link del " + LINK);
    NetworkWatcher watcher;
    ASSERT_TRUE(addLink());
    EXPECT_FALSE(reported(watcher, 150));
    ASSERT_TRUE(run("ip link set " + LINK + " up"));
    EXPECT_TRUE(reported(watcher, 2000));
}

#endif

}  // namespace
}  // namespace fw
