#pragma once
// PNG files made by the tests at run time with zlib: any colour type, bit depth and interlacing
// from seeded noise, and decompression bombs, whose image data inflates far past the size their
// header declares.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace fw::testing {

inline std::string be32(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

inline std::string pngChunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(static_cast<std::uint32_t>(crc));
}

/// A PNG of `width` x `height` declaring `depth` and `colour`, whose image data is `zlibStream`.
inline std::string pngFile(int width, int height, int depth, int colour, bool interlaced, const std::string& zlibStream,
                           const std::string& extraChunks = "") {
    std::string header = be32(width) + be32(height);
    header += {char(depth), char(colour), 0, 0, char(interlaced ? 1 : 0)};
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + extraChunks + pngChunk("IDAT", zlibStream) +
           pngChunk("IEND", "");
}

inline std::string zlibCompress(const std::string& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 9) != Z_OK)
        throw std::runtime_error("zlib refused to compress");
    out.resize(size);
    return out;
}

/// What one PNG of seeded noise holds.
struct NoisePng {
    int width = 13, height = 7;
    int depth = 8;
    int colour = 2;  ///< 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    bool interlaced = false;
    bool transparency = false;  ///< a tRNS chunk: the colour of the first pixel, or palette alphas
    int dataBeyondImage = 0;    ///< bytes of zeros after the image data (negative: bytes cut off it)
};

/// The PNG: every row a random filter type over random bytes (so unfiltering is exercised too);
/// palettes are full, so every index is in range.
inline std::string noisePng(const NoisePng& p, std::uint32_t seed = 1) {
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<char>(seed >> 24);
    };
    const int channels = p.colour == 0 || p.colour == 3 ? 1 : p.colour == 4 ? 2 : p.colour == 2 ? 3 : 4;
    const int bitsPerPixel = channels * p.depth;
    // Adam7's passes, or the whole image as one.
    struct Pass {
        int x0, y0, dx, dy;
    };
    std::vector<Pass> passes = {{0, 0, 1, 1}};
    if (p.interlaced) passes = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::string raw;
    std::string firstPixel;
    for (const Pass& pass : passes) {
        const int w = (p.width - pass.x0 + pass.dx - 1) / pass.dx, h = (p.height - pass.y0 + pass.dy - 1) / pass.dy;
        if (w <= 0 || h <= 0) continue;
        const int rowBytes = (w * bitsPerPixel + 7) / 8;
        for (int y = 0; y < h; ++y) {
            // The first row of all unfiltered, so that its first pixel is known for tRNS.
            const bool first = raw.empty();
            raw += first ? char(0) : static_cast<char>(static_cast<unsigned char>(next()) % 5);
            const std::size_t start = raw.size();
            for (int i = 0; i < rowBytes; ++i) raw += next();
            if (first) firstPixel = raw.substr(start, std::max(1, bitsPerPixel / 8));
        }
    }
    if (p.dataBeyondImage < 0) raw.resize(raw.size() - std::size_t(-p.dataBeyondImage));
    raw.append(std::size_t(std::max(0, p.dataBeyondImage)), '\0');
    std::string extra;
    if (p.colour == 3) {
        std::string palette, alphas;
        for (int i = 0; i < (1 << p.depth) * 3; ++i) palette += next();
        for (int i = 0; i < (1 << p.depth) / 2 + 1; ++i) alphas += next();  // shorter: the rest opaque
        extra += pngChunk("PLTE", palette);
        if (p.transparency) extra += pngChunk("tRNS", alphas);
    } else if (p.transparency) {
        // The first pixel's samples, each as a 16-bit value.
        std::string key;
        if (p.depth < 8) {
            const int sample = static_cast<unsigned char>(firstPixel[0]) >> (8 - p.depth);
            key = {0, char(sample)};
        } else {
            for (int c = 0; c < channels; ++c)
                key += p.depth == 16 ? firstPixel.substr(c * 2, 2) : std::string{0, firstPixel[c]};
        }
        extra += pngChunk("tRNS", key);
    }
    return pngFile(p.width, p.height, p.depth, p.colour, p.interlaced, zlibCompress(raw), extra);
}

/// A zlib stream that inflates to `mebibytes` MiB of zero bytes at about a thousandth of that:
/// one MiB of zeros compressed after another is all back-references into zeros, so those bytes
/// repeated stand for any number of MiB. The stream is whole and valid, checksum included.
inline std::string zerosStream(std::uint32_t mebibytes) {
    const std::string zeros(1 << 20, '\0');
    z_stream z{};
    deflateInit(&z, 9);
    auto squeeze = [&z, &zeros](int flush) {
        std::string out(compressBound(static_cast<uLong>(zeros.size())) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = flush == Z_FINISH ? 0 : static_cast<uInt>(zeros.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    std::string stream = squeeze(Z_SYNC_FLUSH);  // the header and the first MiB
    const std::string again = squeeze(Z_SYNC_FLUSH);
    deflateEnd(&z);
    stream.reserve(stream.size() + again.size() * mebibytes + 8);
    for (std::uint32_t i = 1; i < mebibytes; ++i) stream += again;
    stream += std::string("\x03\x00", 2);  // an empty final block
    // Adler-32 of n zero bytes: its low half stays 1, its high half is n.
    const std::uint64_t n = std::uint64_t(mebibytes) << 20;
    stream += be32(static_cast<std::uint32_t>(((n % 65521) << 16) | 1));
    return stream;
}

/// A 64x64 RGBA PNG whose image data (a zlib stream of zeros, a few MB) inflates to `mebibytes`
/// MiB, where the picture needs 16 KB.
inline std::string pngBomb(std::uint32_t mebibytes) { return pngFile(64, 64, 8, 6, false, zerosStream(mebibytes)); }

}  // namespace fw::testing
