/*
 * Writes samples out as a WAV file in one forward pass. Both size fields come from the sample
 * count, so the header is complete before any data follows and nothing is patched later. The
 * helpers emit low byte first, giving the little-endian order RIFF needs on any host.
 */
#include "Wav.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace synth {

namespace {

void put32(std::ofstream& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::ofstream& out, std::uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
}

}  // namespace

void writeWav(const std::filesystem::path& file, const Buffer& samples, int sampleRate, int channels) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(file.string() + ": cannot open for writing");
    auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // Counts what follows this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data header,
    // then the samples.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<std::uint16_t>(channels));
    put32(out, static_cast<std::uint32_t>(sampleRate));
    put32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
    put16(out, static_cast<std::uint16_t>(channels * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (double v : samples) {
        // Clamping first keeps the value within 16 bits; -1.0 becomes -32767.
        long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(s)));
    }
    if (!out) throw std::runtime_error(file.string() + ": write failed");
}

}  // namespace synth
