#pragma once
// Root reads and renames anything, so a test of a file without permission could not fail for it.
// While an OrdinaryFileAccess lives, this thread's file accesses are checked as those of user and
// group "nobody" would be (setfsuid: this thread only, and only file access), and they are root's
// again when it goes. A test run by an ordinary user needs no change.

#include <sys/fsuid.h>
#include <unistd.h>

namespace fw::testing {

class OrdinaryFileAccess {
public:
    static constexpr unsigned NOBODY = 65534;

    OrdinaryFileAccess() {
        if (::geteuid() != 0) {
            m_active = true;
            return;
        }
        m_changed = true;
        ::setfsgid(NOBODY);
        ::setfsuid(NOBODY);
        // setfsuid reports no failure; asked for an impossible id, it answers with the one in force.
        m_active = ::setfsuid(static_cast<uid_t>(-1)) == static_cast<int>(NOBODY) &&
                   ::setfsgid(static_cast<gid_t>(-1)) == static_cast<int>(NOBODY);
    }
    ~OrdinaryFileAccess() {
        if (!m_changed) return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    OrdinaryFileAccess(const OrdinaryFileAccess&) = delete;
    OrdinaryFileAccess& operator=(const OrdinaryFileAccess&) = delete;

    /// Whether file permissions now hold for this thread.
    bool active() const { return m_active; }

private:
    bool m_changed = false;
    bool m_active = false;
};

}  // namespace fw::testing
