// The bike's engine loops. Both are exactly one second long and built as loops from the start:
// every firing is added with wrapping, the engine's speed returns to where it began, and the
// filters run round the loop twice, so the last sample leads into the first.

#include "Sounds.h"

namespace synth {

namespace {

constexpr double RATE = EFFECT_RATE;
constexpr std::size_t LOOP = EFFECT_RATE;  // one second

// One power stroke heard from the exhaust: a low thump, a body resonance and a bark of noise.
struct Firing {
    double thumpHz;
    double thumpDecay;
    double bodyHz;
    double bodyDecay;
    double barkHz;
    double barkDecay;
    double length;  // seconds rendered
};

void addFiring(Buffer& out, double at, double level, const Firing& f, Noise& noise) {
    BandPass bark(RATE, 2.5);
    auto first = static_cast<std::size_t>(std::llround(at * RATE));
    auto count = static_cast<std::size_t>(f.length * RATE);
    for (std::size_t i = 0; i < count; ++i) {
        double t = i / RATE;
        double thumpPhase = TWO_PI * f.thumpHz * (t - t * t);  // falls a little in pitch
        double v = std::exp(-t / f.thumpDecay) * std::sin(thumpPhase) +
                   0.5 * std::exp(-t / f.bodyDecay) * std::sin(TWO_PI * f.bodyHz * t) +
                   1.6 * std::exp(-t / f.barkDecay) * bark.process(noise.next(), f.barkHz);
        addWrapped(out, first + i, level * pluck(t, 0.0015, 1e9) * v);
    }
}

// A filter run round the loop twice, keeping the second pass, has no start-up edge.
void lowPassLoop(Buffer& b, double cutoffHz) {
    LowPass lp(RATE, cutoffHz);
    for (double v : b) lp.process(v);
    for (double& v : b) v = lp.process(v);
}

void saturate(Buffer& b, double drive) {
    for (double& v : b) v = std::tanh(drive * v);
}

}  // namespace

Buffer makeIdle() {
    // A single cylinder ticking over at about 1600 rpm: 13 firings a second, slightly uneven.
    constexpr int FIRINGS = 13;
    const Firing idle{62.0, 0.030, 170.0, 0.022, 420.0, 0.016, 0.16};
    Buffer out(LOOP, 0.0);
    Noise noise(0x1D1Eu);
    for (int k = 0; k < FIRINGS; ++k) {
        double at = (k + 0.08 * noise.next()) / FIRINGS;
        double level = 0.85 + 0.15 * noise.next();
        addFiring(out, at < 0 ? at + 1.0 : at, level, idle, noise);
    }
    // Valve-train patter between the firings, very quiet.
    Noise tick(0x7E11u);
    BandPass click(RATE, 4.0);
    for (std::size_t i = 0; i < 2 * LOOP; ++i) {
        double phase = std::fmod(i * 26.0 / RATE, 1.0);
        double v = click.process(tick.next(), 2600.0) * std::exp(-phase / 0.01);
        if (i >= LOOP) out[i - LOOP] += 0.05 * v;
    }
    saturate(out, 1.4);
    lowPassLoop(out, 3500.0);
    normalise(out, dbToGain(-3.0));
    return out;
}

Buffer makeThrottle() {
    // Held throttle near 4200 rpm: 70 firings a second, the speed swaying a little three times a
    // second. The sway is a whole number of cycles, so the loop ends on firing 70 exactly.
    constexpr double BASE_HZ = 70.0;
    constexpr double SWAY_HZ = 3.0;
    constexpr double SWAY_DEPTH_HZ = 3.5;
    auto firingPhase = [&](double t) {
        return BASE_HZ * t + SWAY_DEPTH_HZ / (TWO_PI * SWAY_HZ) * std::sin(TWO_PI * SWAY_HZ * t);
    };
    const Firing rev{105.0, 0.010, 310.0, 0.008, 950.0, 0.006, 0.05};
    Buffer out(LOOP, 0.0);
    Noise noise(0xACCu);
    int fired = 0;
    for (std::size_t i = 0; i < LOOP; ++i) {
        double t = i / RATE;
        if (firingPhase(t) >= fired) {
            addFiring(out, t, 0.75 + 0.1 * noise.next(), rev, noise);
            ++fired;
        }
    }
    // The intake and gear whine under the exhaust: a harmonic growl locked to the firing phase.
    for (std::size_t i = 0; i < LOOP; ++i) {
        double p = TWO_PI * firingPhase(i / RATE);
        double v = 0;
        for (int n = 1; n <= 10; ++n) {
            double f = n * BASE_HZ;
            double weight =
                1.0 / (1.0 + std::pow((f - 280.0) / 120.0, 2)) + 0.5 / (1.0 + std::pow((f - 620.0) / 90.0, 2));
            v += weight * std::sin(n * p + 0.7 * n);
        }
        out[i] += 0.18 * v;
    }
    saturate(out, 1.8);
    lowPassLoop(out, 4200.0);
    normalise(out, dbToGain(-6.0));
    return out;
}

}  // namespace synth
