#pragma once
// Small building blocks for the sound synthesiser. Everything is deterministic: the noise is
// a seeded xorshift, never std::random_device, so every run writes the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;

using Buffer = std::vector<double>;

/// Uniform noise in [-1, 1) from a fixed seed.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed ? seed : 0x1234567u) {}
    double next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state * (2.0 / 4294967296.0) - 1.0;
    }

private:
    std::uint32_t m_state;
};

/// Two-pole resonant band-pass (state-variable filter), cutoff settable per sample.
class BandPass {
public:
    BandPass(double sampleRate, double q) : m_rate(sampleRate), m_damp(1.0 / q) {}
    double process(double in, double cutoffHz) {
        double f = 2.0 * std::sin(PI * std::min(cutoffHz, m_rate / 6.0) / m_rate);
        m_low += f * m_band;
        double high = in - m_low - m_damp * m_band;
        m_band += f * high;
        m_lowOut = m_low;
        return m_band;
    }
    double low() const { return m_lowOut; }

private:
    double m_rate;
    double m_damp;
    double m_low = 0;
    double m_band = 0;
    double m_lowOut = 0;
};

/// One-pole low-pass.
class LowPass {
public:
    LowPass(double sampleRate, double cutoffHz) { setCutoff(sampleRate, cutoffHz); }
    void setCutoff(double sampleRate, double cutoffHz) { m_a = 1.0 - std::exp(-TWO_PI * cutoffHz / sampleRate); }
    double process(double in) { return m_y += m_a * (in - m_y); }

private:
    double m_a = 0;
    double m_y = 0;
};

/// Attack then exponential decay with time constant `decay` (seconds).
inline double pluck(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

inline double peakOf(const Buffer& b) {
    double p = 0;
    for (double v : b) p = std::max(p, std::abs(v));
    return p;
}

/// Scales so that the loudest sample sits at `peak` (a fraction of full scale).
inline void normalise(Buffer& b, double peak) {
    double p = peakOf(b);
    if (p > 0)
        for (double& v : b) v *= peak / p;
}

inline double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

/// Adds `value` at `index` of a loop of `b.size()` samples: what runs past the end comes back
/// in at the start, which is what makes a loop seamless.
inline void addWrapped(Buffer& b, std::size_t index, double value) { b[index % b.size()] += value; }

}  // namespace synth
