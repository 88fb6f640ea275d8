// The short effects: the menu click, the hop, the rider landing in snow, the wheel tearing off.

#include "Sounds.h"

#include <array>

namespace synth {

namespace {

constexpr double RATE = EFFECT_RATE;

std::size_t samples(double seconds) { return static_cast<std::size_t>(seconds * RATE); }

// Fades the last few milliseconds so that no effect ends on a step.
void fadeOut(Buffer& b, double seconds) {
    std::size_t n = std::min(b.size(), samples(seconds));
    for (std::size_t i = 0; i < n; ++i) b[b.size() - 1 - i] *= static_cast<double>(i) / n;
}

}  // namespace

Buffer makeButton() {
    // Two bright tones and a tick of noise, gone within a few tens of milliseconds.
    Buffer out(samples(0.07), 0.0);
    Noise noise(0xB077u);
    BandPass tick(RATE, 1.5);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = i / RATE;
        out[i] = 0.9 * pluck(t, 0.0004, 0.007) * std::sin(TWO_PI * 2300.0 * t) +
                 0.5 * pluck(t, 0.0008, 0.012) * std::sin(TWO_PI * 1250.0 * t) +
                 0.8 * pluck(t, 0.0002, 0.0015) * tick.process(noise.next(), 5000.0);
    }
    fadeOut(out, 0.01);
    normalise(out, dbToGain(-3.0));
    return out;
}

Buffer makeJump() {
    // The suspension lets go (a soft low knock), then air rushes past: noise through a band that
    // sweeps up as the bike rises.
    Buffer out(samples(0.38), 0.0);
    Noise noise(0x1A3Fu);
    BandPass air(RATE, 3.0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = i / RATE;
        double knock = pluck(t, 0.002, 0.035) * std::sin(TWO_PI * (95.0 * t + 260.0 * t * t));
        double sweep = 500.0 + 2600.0 * std::min(1.0, t / 0.3);
        double whooshEnv = std::sin(PI * std::min(1.0, t / out.size() * RATE));
        double whoosh = whooshEnv * whooshEnv * air.process(noise.next(), sweep);
        out[i] = 0.7 * knock + 1.4 * whoosh;
    }
    fadeOut(out, 0.02);
    normalise(out, dbToGain(-3.0));
    return out;
}

Buffer makeRiderCrash() {
    // A body into deep snow: a heavy low thump whose pitch sinks, the crunch of packed snow
    // (grainy, band-passed noise) and a soft powdery settle.
    Buffer out(samples(0.75), 0.0);
    Noise noise(0x5A0Fu);
    Noise grains(0x6A11u);
    BandPass crunch(RATE, 1.2);
    LowPass powder(RATE, 900.0);
    double grain = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = i / RATE;
        double thump = pluck(t, 0.003, 0.09) * std::sin(TWO_PI * (78.0 * t - 40.0 * t * t));
        if (i % samples(0.004) == 0) grain = 0.4 + 0.6 * std::abs(grains.next());
        double n = noise.next();
        double snow = pluck(t, 0.004, 0.11) * grain * crunch.process(n, 1400.0 - 700.0 * std::min(1.0, t / 0.4));
        double settle = pluck(t - 0.05, 0.08, 0.22) * powder.process(n);
        out[i] = 1.2 * thump + 1.1 * snow + 0.5 * settle;
    }
    fadeOut(out, 0.05);
    normalise(out, dbToGain(-2.0));
    return out;
}

Buffer makeWheelCrash() {
    // Steel on steel: an impact, a ringing set of unrelated partials, and the wheel clanking
    // twice more as it bounces away.
    Buffer out(samples(1.1), 0.0);
    Noise noise(0xC7A5u);
    const std::array<double, 7> partials{523.0, 1187.0, 1634.0, 2291.0, 2957.0, 3733.0, 4410.0};
    const std::array<double, 7> decays{0.45, 0.32, 0.26, 0.2, 0.15, 0.11, 0.08};
    struct Hit {
        double at;
        double level;
        double pitch;
    };
    const std::array<Hit, 3> hits{{{0.0, 1.0, 1.0}, {0.21, 0.45, 1.06}, {0.39, 0.25, 0.97}}};
    for (const Hit& hit : hits) {
        BandPass impact(RATE, 0.8);
        std::size_t first = samples(hit.at);
        for (std::size_t i = first; i < out.size(); ++i) {
            double t = (i - first) / RATE;
            double ring = 0;
            for (std::size_t k = 0; k < partials.size(); ++k)
                ring += std::exp(-t / decays[k]) * std::sin(TWO_PI * partials[k] * hit.pitch * t + k) / (1.0 + 0.3 * k);
            double bang = pluck(t, 0.0005, 0.02) * impact.process(noise.next(), 2500.0);
            double thud = pluck(t, 0.001, 0.05) * std::sin(TWO_PI * 70.0 * t);
            out[i] += hit.level * (0.5 * ring * std::min(1.0, t / 0.001) + 1.5 * bang + 0.6 * thud);
        }
    }
    for (double& v : out) v = std::tanh(1.3 * v);
    fadeOut(out, 0.15);
    normalise(out, dbToGain(-1.5));
    return out;
}

}  // namespace synth
