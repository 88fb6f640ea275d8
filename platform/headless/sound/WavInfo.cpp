/*
 * Walks the chunks of a WAV file just far enough to learn its format and the size of its samples,
 * which are not read. readWavInfo() checks the outer header, takes the format from "fmt " and
 * returns at the first "data" chunk that follows it. WavInfo then turns the byte count into
 * frames, and frames into milliseconds.
 */
#include "platform/headless/sound/WavInfo.h"

#include <array>
#include <fstream>
#include <stdexcept>
#include <string>
#include "platform/core/AssetName.h"

namespace fw {

namespace {

std::uint32_t le32(const unsigned char* p) {
    // The top byte is made unsigned before the shift, as 0x80 or more would reach an int's sign
    // bit. Bytes 44 AC 00 00 (hex) give 0xAC44, or 44100.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

std::uint32_t WavInfo::frames() const {
    // Stereo at 16 bits has 4-byte frames, so 176400 bytes hold 44100 of them, or 1000 ms at 44100
    // Hz. An incomplete last frame is not counted.
    std::uint32_t frameBytes = static_cast<std::uint32_t>(channels) * (bitsPerSample / 8);
    return frameBytes ? dataBytes / frameBytes : 0;
}

double WavInfo::durationMs() const { return sampleRate ? 1000.0 * frames() / sampleRate : 0.0; }

WavInfo readWavInfo(const std::filesystem::path& file) {
    auto fail = [&](const std::string& why) { return std::runtime_error(assetDisplayName(file) + ": " + why); };
    std::ifstream in(file, std::ios::binary);
    if (!in) throw fail("cannot open the sound file");
    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()) ||
        std::string(riff.begin(), riff.begin() + 4) != "RIFF" || std::string(riff.begin() + 8, riff.end()) != "WAVE")
        throw fail("not a RIFF/WAVE file");

    WavInfo info;
    bool haveFormat = false;
    std::array<unsigned char, 8> head{};
    // Chunks other than "fmt " and "data" (LIST, fact, ...) are skipped; chunks pad to even sizes.
    while (in.read(reinterpret_cast<char*>(head.data()), head.size())) {
        std::string id(head.begin(), head.begin() + 4);
        std::uint32_t size = le32(head.data() + 4);
        if (id == "fmt ") {
            std::array<unsigned char, 16> fmt{};
            if (size < fmt.size() || !in.read(reinterpret_cast<char*>(fmt.data()), fmt.size()))
                throw fail("truncated format chunk");
            if (le16(fmt.data()) != 1) throw fail("not PCM (format tag " + std::to_string(le16(fmt.data())) + ")");
            info.channels = le16(fmt.data() + 2);
            // A rate too large for an int turns negative here and is refused by the check below.
            info.sampleRate = static_cast<int>(le32(fmt.data() + 4));
            info.bitsPerSample = le16(fmt.data() + 14);
            if (info.channels <= 0 || info.sampleRate <= 0 || info.bitsPerSample % 8 != 0 || info.bitsPerSample == 0)
                throw fail("bad format chunk");
            haveFormat = true;
            // Skips what the format chunk holds beyond the 16 bytes read, plus padding: 2 bytes
            // for a size of 18.
            in.seekg(size - fmt.size() + (size & 1), std::ios::cur);
        } else if (id == "data") {
            if (!haveFormat) throw fail("data chunk before format chunk");
            // The wide type keeps a huge chunk size from wrapping the sum below and passing the
            // check.
            auto here = static_cast<std::uintmax_t>(in.tellg());
            if (here + size > std::filesystem::file_size(file)) throw fail("data chunk runs past the end of the file");
            info.dataBytes = size;
            return info;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    // Reached when too few bytes are left for another chunk header.
    throw fail(haveFormat ? "no data chunk" : "no format chunk");
}

}  // namespace fw
