#pragma once
#include <cstdint>

namespace fw {

/// Monotonic milliseconds. The only source of time for game code.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double nowMs() const = 0;
};

/// Uniform random numbers in [0, 1).
class Random {
public:
    virtual ~Random() = default;
    virtual double next() = 0;
};

/// A seeded generator for both backends (deterministic when seeded alike).
class SeededRandom : public Random {
public:
    explicit SeededRandom(std::uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    double next() override {
        // xorshift64*: good enough for praise phrases and promotion order
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        std::uint64_t r = m_state * 0x2545F4914F6CDD1Dull;
        return static_cast<double>(r >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    std::uint64_t m_state;
};

}  // namespace fw
