/*
 * Turns a running race into a ride of control flags plus a running hash of the chassis's path.
 * start clears both, tick and chassis feed them while recording lasts, and finish moves the ride
 * to where ride() reads it. The hash stays readable after finish, until the next start.
 */
#include "code/RideRecorder.h"

#include <cstdio>
#include <cstring>

namespace fw {

void PathFingerprint::add(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Bytes go in lowest first by shifting, so the host's byte order does not matter. Bits count,
    // not values: 0.0 and -0.0 hash differently.
    for (int i = 0; i < 8; ++i) {
        value ^= (bits >> (8 * i)) & 0xff;
        value *= 1099511628211ull;
    }
}

std::string fingerprintText(std::uint64_t fingerprint) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fingerprint));
    return text;
}

std::uint8_t rideFlagsOf(const ControlFlags& k, bool controlPress) {
    using namespace rideflags;
    return static_cast<std::uint8_t>((k.isUp ? UP : 0) | (k.isDown ? DOWN : 0) | (k.isLeft ? LEFT : 0) |
                                     (k.isRight ? RIGHT : 0) | (k.spacePress ? SPACE : 0) |
                                     (controlPress ? CONTROL : 0));
}

void setRideFlags(std::uint8_t flags, ControlFlags& k, bool& controlPress) {
    using namespace rideflags;
    k.isUp = flags & UP;
    k.isDown = flags & DOWN;
    k.isLeft = flags & LEFT;
    k.isRight = flags & RIGHT;
    k.spacePress = flags & SPACE;
    controlPress = flags & CONTROL;
}

void RideRecorder::start(int level, const LevelHash& hash) {
    m_ride = {};
    m_ride.level = level;
    m_ride.levelHash = hash;
    // A ride of a minute has a few hundred runs at most; this keeps a race's ticks from allocating.
    m_ride.runs.reserve(512);
    m_finished.reset();
    m_path = {};
    m_recording = true;
    m_tooLong = false;
}

void RideRecorder::tick(std::uint8_t flags) {
    if (!m_recording || m_tooLong) return;
    // A ride of exactly MAX_TICKS is still kept; one tick more drops its runs and stops finish
    // from publishing it.
    if (m_ride.ticks >= Ride::MAX_TICKS) {
        m_tooLong = true;
        m_ride.runs = {};
        return;
    }
    m_ride.addTick(flags);
}

void RideRecorder::chassis(double x, double y, double angle) {
    if (!m_recording) return;
    m_path.add(x);
    m_path.add(y);
    m_path.add(angle);
}

void RideRecorder::finish(RideResult result) {
    if (!m_recording) return;
    m_recording = false;
    if (m_tooLong || m_ride.ticks == 0) return;
    m_ride.result = result;
    m_finished = std::move(m_ride);
    // ticks() reads m_ride, so it gives 0 once a ride has been handed over.
    m_ride = {};
}

}  // namespace fw
