#pragma once
// What the headless sound system needs to know about a WAV file: its format and length.

#include <cstdint>
#include <filesystem>

namespace fw {

struct WavInfo {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::uint32_t dataBytes = 0;

    std::uint32_t frames() const;
    /// Length of one play in milliseconds.
    double durationMs() const;
};

/// Reads the header of a PCM WAV file. Throws std::runtime_error naming the file
/// ("assets/sounds/x.wav: ...") when it is missing, not RIFF/WAVE or not PCM.
WavInfo readWavInfo(const std::filesystem::path& file);

}  // namespace fw
