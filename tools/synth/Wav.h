#pragma once
#include "Dsp.h"

#include <filesystem>

namespace synth {

/// Writes `samples` (interleaved when `channels` is 2, range [-1, 1]) as 16-bit PCM WAV.
/// Throws std::runtime_error naming the file when it cannot be written.
void writeWav(const std::filesystem::path& file, const Buffer& samples, int sampleRate, int channels);

}  // namespace synth
