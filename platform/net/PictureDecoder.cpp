#include "platform/net/PictureDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/net/DecodeMemory.h"
#include "platform/net/PngDecoder.h"
#include "platform/net/StbDecoder.h"

namespace fw {

namespace {

bool startsWith(std::string_view bytes, std::string_view magic) {
    // The length is compared first, so memcmp never reads past the end of a short or empty
    // download.
    return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

enum class Format { None, Png, Jpeg, Gif };

Format formatOf(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n"sv)) return Format::Png;
    if (startsWith(bytes, "\xFF\xD8\xFF"sv)) return Format::Jpeg;
    if (startsWith(bytes, "GIF87a"sv) || startsWith(bytes, "GIF89a"sv)) return Format::Gif;
    return Format::None;
}

// Reading a header takes a few kilobytes (stb_image's JPEG state is the largest).
constexpr std::size_t HEADER_MEMORY = 1024 * 1024;

std::optional<PictureSize> readSize(Format format, std::string_view bytes) {
    DecodeMemory memory(HEADER_MEMORY);
    std::optional<PictureSize> size =
        format == Format::Png ? readPngSize(bytes, memory) : readStbSize(bytes, memory);
    if (!size || size->width <= 0 || size->height <= 0 || size->width > MAX_PICTURE_SIDE ||
        size->height > MAX_PICTURE_SIDE)
        return std::nullopt;
    return size;
}

std::size_t pixelBytes(PictureSize size) { return std::size_t(size.width) * std::size_t(size.height) * 4; }

bool sameSize(PictureSize a, PictureSize b) { return a.width == b.width && a.height == b.height; }

/// The most a decode of a picture of `size` may hold: its pixels (and their scaled copy,
/// `scaledBytes`) and the codec's working memory, with room to spare. libpng needs two rows of at
/// most 8 bytes a pixel, its inflater (under 50 KB) and a pointer a row; stb_image's JPEG decoder
/// up to 12 bytes a pixel (coefficients and planes of four components) beside its output, which
/// the ceiling allows twice over.
std::size_t decodeCeiling(Format format, PictureSize size, std::size_t scaledBytes) {
    const std::size_t w = size.width, h = size.height;
    const std::size_t pictures = pixelBytes(size) + scaledBytes;
    if (format == Format::Png) return pictures + 32 * w + 8 * h + 512 * 1024;
    return pictures + 24 * (w + 32) * (h + 32) + 1024 * 1024;
}

}  // namespace

PictureSize fittedSize(PictureSize size, int fitSide) {
    if (fitSide <= 0 || (size.width <= fitSide && size.height <= fitSide)) return size;
    const double scale = std::min(double(fitSide) / size.width, double(fitSide) / size.height);
    return {std::max(1, static_cast<int>(std::lround(size.width * scale))),
            std::max(1, static_cast<int>(std::lround(size.height * scale)))};
}

PicturePtr fitPicture(const PicturePtr& picture, int fitSide) {
    if (!picture) return picture;
    const int sw = picture->width, sh = picture->height;
    const PictureSize fitted = fittedSize({sw, sh}, fitSide);
    if (sameSize(fitted, {sw, sh})) return picture;
    const int dw = fitted.width, dh = fitted.height;
    auto out = std::make_shared<Picture>();
    out->width = dw;
    out->height = dh;
    out->rgba.resize(static_cast<std::size_t>(dw) * dh * 4);
    const std::uint8_t* src = picture->rgba.data();
    for (int y = 0; y < dh; ++y) {
        const int y0 = static_cast<int>(std::int64_t(y) * sh / dh), y1 = std::max(y0 + 1, int(std::int64_t(y + 1) * sh / dh));
        for (int x = 0; x < dw; ++x) {
            const int x0 = static_cast<int>(std::int64_t(x) * sw / dw), x1 = std::max(x0 + 1, int(std::int64_t(x + 1) * sw / dw));
            // Colours weighted by their alpha, so transparent pixels do not darken the edges.
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint8_t* p = src + (std::size_t(sy) * sw + sx) * 4;
                    const double pa = p[3];
                    r += p[0] * pa, g += p[1] * pa, b += p[2] * pa, a += pa;
                }
            const double n = double(y1 - y0) * (x1 - x0);
            std::uint8_t* d = out->rgba.data() + (std::size_t(y) * dw + x) * 4;
            d[0] = a > 0 ? static_cast<std::uint8_t>(std::lround(r / a)) : 0;
            d[1] = a > 0 ? static_cast<std::uint8_t>(std::lround(g / a)) : 0;
            d[2] = a > 0 ? static_cast<std::uint8_t>(std::lround(b / a)) : 0;
            d[3] = static_cast<std::uint8_t>(std::lround(a / n));
        }
    }
    return out;
}

std::optional<PictureSize> declaredPictureSize(std::string_view bytes) {
    const Format format = formatOf(bytes);
    if (format == Format::None) return std::nullopt;
    return readSize(format, bytes);
}

std::size_t declaredPictureBytes(std::string_view bytes) {
    const std::optional<PictureSize> size = declaredPictureSize(bytes);
    return size ? pixelBytes(*size) : 0;
}

DecodedPicture decodePicture(std::string_view bytes, int fitSide, DecodeCost* cost) {
    const Format format = formatOf(bytes);
    if (format == Format::None) return {PictureContent::NotRaster, nullptr};
    const DecodedPicture cannot{PictureContent::CannotDecode, nullptr};
    // The header alone tells the size: a few bytes must not make us allocate gigabytes.
    const std::optional<PictureSize> size = readSize(format, bytes);
    if (!size) return cannot;

    const PictureSize fitted = fittedSize(*size, fitSide);
    const std::size_t scaledBytes = sameSize(fitted, *size) ? 0 : pixelBytes(fitted);
    DecodeMemory memory(decodeCeiling(format, *size, scaledBytes));
    std::shared_ptr<Picture> picture =
        format == Format::Png ? decodePng(bytes, memory) : decodeStb(bytes, memory);
    PicturePtr shown;
    if (picture && sameSize({picture->width, picture->height}, *size) && memory.take(scaledBytes))
        shown = fitPicture(picture, fitSide);
    if (cost) cost->peakBytes = memory.peak();
    if (!shown) return cannot;
    return {PictureContent::Raster, shown};
}

}  // namespace fw
