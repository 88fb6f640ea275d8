#pragma once
// A ghost's shadow that stands still for `ticks` ticks and counts those asked of it: enough to
// see that a ghost rides, and rides in step, without a game to ride it in.

#include <cstdint>
#include <memory>

#include "code/Ghost.h"

namespace fw::testing {

struct StillShadow : RideShadow {
    explicit StillShadow(std::uint32_t ticks = 1000) : m_ticks(ticks) {}
    bool advance() override { return ++m_ridden < m_ticks; }
    const GhostPoses& poses() const override { return m_still; }
    std::uint32_t ridden() const override { return m_ridden; }

private:
    std::uint32_t m_ticks;
    GhostPoses m_still{};
    std::uint32_t m_ridden = 0;
};

/// Ghosts that ride still shadows, and no ride checked.
inline RideShadows stillShadows() {
    RideShadows shadows;
    shadows.make = [](const Ride&) { return std::make_unique<StillShadow>(); };
    return shadows;
}

}  // namespace fw::testing
