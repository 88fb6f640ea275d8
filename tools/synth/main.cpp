// frostwheel-synth: writes the game's sounds into the folder given on the command line.
//   frostwheel-synth assets/sounds

#include "Sounds.h"
#include "Wav.h"

#include <cstdio>
#include <exception>
#include <functional>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    struct Job {
        const char* file;
        std::function<synth::Buffer()> make;
        int rate;
    };
    // Each rate must be the one its generator works at, because it goes into the header and a
    // mismatch would change pitch and length.
    const Job jobs[] = {
        {"music.wav", synth::makeMusic, synth::MUSIC_RATE},
        {"idle.wav", synth::makeIdle, synth::EFFECT_RATE},
        {"acc.wav", synth::makeThrottle, synth::EFFECT_RATE},
        {"button.wav", synth::makeButton, synth::EFFECT_RATE},
        {"jump.wav", synth::makeJump, synth::EFFECT_RATE},
        {"crash_rider.wav", synth::makeRiderCrash, synth::EFFECT_RATE},
        {"crash.wav", synth::makeWheelCrash, synth::EFFECT_RATE},
    };
    try {
        std::filesystem::path folder = argv[1];
        // Creates missing parents too and accepts an existing folder, so a rerun overwrites the
        // old files.
        std::filesystem::create_directories(folder);
        // The first exception ends the run with exit code 1, leaving files already finished in
        // place.
        for (const auto& job : jobs) {
            synth::Buffer samples = job.make();
            synth::writeWav(folder / job.file, samples, job.rate, 1);
            // Samples are mono, so count over rate is seconds. The 1e-9 floor keeps the logarithm
            // finite: a peak of 0 prints as -180 dBFS.
            std::printf("%-16s %8.3f s  peak %6.2f dBFS\n", job.file, double(samples.size()) / job.rate,
                        20.0 * std::log10(std::max(1e-9, synth::peakOf(samples))));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "frostwheel-synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
