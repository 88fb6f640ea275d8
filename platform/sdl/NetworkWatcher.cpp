/*
 * Listens on a Linux netlink socket for link and address changes and turns them into spaced-out
 * reports. The constructor subscribes, then asks for a dump of the present interfaces, so later
 * messages have a state to be compared with. Each poll drains the socket and passes the outcome
 * through the throttle. Notifications and dump answers go through the same parser, which updates
 * the flags and loopback set on both paths but reports changes only for notifications. On other
 * systems, or when the socket cannot be opened or bound, poll answers false.
 */
#include "platform/sdl/NetworkWatcher.h"

#ifdef __linux__
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace fw {

// The first change is reported at once, later ones wait out the interval. With an interval of
// 1000, a change reported at 5000 and another at 5300 give the second report on the first call
// from 6000 on, even if that call passes false. Hence the need to call this when nothing changed,
// too.
bool ReportThrottle::update(bool changed, double nowMs) {
    m_held = m_held || changed;
    if (!m_held || (m_reportedOnce && nowMs - m_lastReportMs < m_intervalMs)) return false;
    m_held = false;
    m_reportedOnce = true;
    m_lastReportMs = nowMs;
    return true;
}

#ifdef __linux__

namespace {
constexpr int MAX_READS_PER_POLL = 256;  // a storm of notifications cannot hold a frame up
constexpr unsigned WATCHED_FLAGS = IFF_UP | IFF_RUNNING;

template <typename T>
bool payloadOf(const nlmsghdr& h, const char* message, T& out) {
    // A message too short for T is refused, so the copy cannot read past the message's own length.
    if (h.nlmsg_len < NLMSG_LENGTH(sizeof(T))) return false;
    std::memcpy(&out, message + NLMSG_HDRLEN, sizeof(T));  // the buffer need not be aligned for T
    return true;
}
}  // namespace

NetworkWatcher::NetworkWatcher() {
    // Address messages carry an interface index but no link flags, so loopback has to be known by
    // index before the first one is judged.
    if (unsigned lo = if_nametoindex("lo")) m_loopbacks.insert(static_cast<int>(lo));
    int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        close(fd);
        return;
    }
    // Set only once the bind has succeeded, so a socket that hears nothing is not taken for an
    // available one.
    m_socket = fd;
    // Subscribed first, so nothing after this look is missed. Without it the first message about
    // an interface (sent also for changes of no interest) would look like a new interface.
    readCurrentLinks();
}

NetworkWatcher::~NetworkWatcher() {
    if (m_socket >= 0) close(m_socket);
}

// Uses a socket of its own, so the dump's answers do not mix with the notifications queued on
// m_socket. A failure here leaves the flags incomplete but the subscription working.
void NetworkWatcher::readCurrentLinks() {
    int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return;
    timeval wait{0, 200'000};  // the kernel answers at once; never hang the start on it
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    struct {
        nlmsghdr header;
        ifinfomsg body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    request.header.nlmsg_type = RTM_GETLINK;
    // A dump answers with a series of link messages closed by NLMSG_DONE, possibly spread over
    // several reads, hence the loop below.
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.ifi_family = AF_UNSPEC;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    auto* to = reinterpret_cast<const sockaddr*>(&kernel);
    if (sendto(fd, &request, request.header.nlmsg_len, 0, to, sizeof kernel) >= 0) {
        alignas(nlmsghdr) char buffer[32768];
        bool done = false;
        while (!done) {
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            // A timeout also lands here; whatever was learned before it is kept.
            if (n <= 0) break;
            take(buffer, static_cast<unsigned>(n), false, &done);
        }
    }
    close(fd);
}

bool NetworkWatcher::drain() {
    alignas(nlmsghdr) char buffer[32768];
    bool changed = false;
    for (int reads = 0; reads < MAX_READS_PER_POLL; ++reads) {
        sockaddr_nl from{};
        iovec part{buffer, sizeof buffer};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        ssize_t n = recvmsg(m_socket, &message, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != ENOBUFS) break;  // EAGAIN: nothing more waiting
            // The queue overflowed and notifications were lost: assume a change, and learn the
            // state afresh since the kept flags may be stale.
            changed = true;
            // Cleared first, so interfaces that vanished unnoticed do not linger. The fresh dump
            // is read without counting, as the change is already noted.
            m_linkFlags.clear();
            readCurrentLinks();
            continue;
        }
        if (n == 0) break;
        // A cut-off batch cannot be parsed whole, so it counts as a change without being read.
        if (message.msg_flags & MSG_TRUNC) {
            changed = true;
            continue;
        }
        if (from.nl_pid != 0) continue;  // only the kernel speaks for the network
        // The call stands left of the || so that it runs even when a change is already known;
        // otherwise the kept flags would miss this batch.
        changed = take(buffer, static_cast<unsigned>(n), true, nullptr) || changed;
    }
    return changed;
}

// Walks the messages packed one after another in the buffer. The flags and loopback set are
// updated whatever `counting` says; it only decides whether the answer can be true.
bool NetworkWatcher::take(const char* buffer, unsigned length, bool counting, bool* done) {
    bool changed = false;
    while (length >= sizeof(nlmsghdr)) {
        nlmsghdr h;
        std::memcpy(&h, buffer, sizeof h);
        // A length below the header's size could keep the walk from advancing, and one beyond the
        // remainder would run off the batch.
        if (h.nlmsg_len < sizeof h || h.nlmsg_len > length) break;
        switch (h.nlmsg_type) {
            case NLMSG_DONE:
            case NLMSG_ERROR:
                if (done) *done = true;
                return counting && changed;
            case RTM_NEWLINK:
            case RTM_DELLINK: {
                ifinfomsg link;
                if (!payloadOf(h, buffer, link)) break;
                if (link.ifi_flags & IFF_LOOPBACK) {
                    m_loopbacks.insert(link.ifi_index);
                    break;
                }
                if (h.nlmsg_type == RTM_DELLINK) {
                    // Forgotten, so that an interface appearing later under the same index is
                    // treated as new.
                    m_linkFlags.erase(link.ifi_index);
                    changed = true;
                    break;
                }
                // A link message also comes for changes of no interest (name, MTU, statistics).
                unsigned state = link.ifi_flags & WATCHED_FLAGS;
                // try_emplace leaves a known entry untouched, so the old bits are still there to
                // compare. A new interface counts only if it is up; one that appears down counts
                // later, when its bits change.
                auto [known, isNew] = m_linkFlags.try_emplace(link.ifi_index, state);
                if (isNew) {
                    changed = changed || (state & IFF_UP);
                } else if (known->second != state) {
                    known->second = state;
                    changed = true;
                }
                break;
            }
            case RTM_NEWADDR:
            case RTM_DELADDR: {
                ifaddrmsg address;
                if (payloadOf(h, buffer, address) && !m_loopbacks.count(static_cast<int>(address.ifa_index)))
                    changed = true;
                break;
            }
            default: break;
        }
        // Messages start on aligned offsets: a length of 45 means a step of 48. The padding may be
        // absent after the last message, so the check below also keeps the unsigned length from
        // wrapping.
        unsigned step = NLMSG_ALIGN(h.nlmsg_len);
        if (step >= length) break;
        buffer += step;
        length -= step;
    }
    return counting && changed;
}

// The throttle is asked even when the drain found nothing, which is how a held change gets out.
bool NetworkWatcher::poll(double nowMs) {
    if (m_socket < 0) return false;
    return m_throttle.update(drain(), nowMs);
}

#else

NetworkWatcher::NetworkWatcher() = default;
NetworkWatcher::~NetworkWatcher() = default;
bool NetworkWatcher::poll(double) { return false; }

#endif

}  // namespace fw
