#pragma once
// Tells the game when the device's network connectivity may have changed (an interface went up
// or down, an address came or went), so it can retry what needs the network. SDL2 has no such
// event; on Linux the kernel's routing socket reports it. Elsewhere nothing is ever reported.

#include <map>
#include <set>

namespace fw {

/// Turns changes seen at any rate into at most one report per interval. A change inside the
/// interval is held and reported once the interval has passed, never dropped.
class ReportThrottle {
public:
    explicit ReportThrottle(double intervalMs) : m_intervalMs(intervalMs) {}
    /// `changed`: something changed since the last call. True when a report is due now.
    bool update(bool changed, double nowMs);

private:
    double m_intervalMs;
    bool m_held = false;
    bool m_reportedOnce = false;
    double m_lastReportMs = 0;
};

class NetworkWatcher {
public:
    /// Opens the routing socket and learns the interfaces' current state.
    NetworkWatcher();
    ~NetworkWatcher();
    NetworkWatcher(const NetworkWatcher&) = delete;
    NetworkWatcher& operator=(const NetworkWatcher&) = delete;

    /// False when the system's notifications could not be had; poll then always answers false.
    bool available() const { return m_socket >= 0; }
    /// Takes every notification waiting, without blocking. True, at most once a second, when a
    /// change since the last report was seen; loopback changes do not count. Call once a frame.
    bool poll(double nowMs);

private:
    bool drain();
    /// Notes the state in a batch of routing messages; true when `counting` and one was a change.
    bool take(const char* buffer, unsigned length, bool counting, bool* done);
    void readCurrentLinks();

    int m_socket = -1;
    std::map<int, unsigned> m_linkFlags;  ///< interface index → its IFF_UP | IFF_RUNNING bits
    std::set<int> m_loopbacks;
    ReportThrottle m_throttle{1000};
};

}  // namespace fw
