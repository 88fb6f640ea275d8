/*
 * Turns downloaded bytes into an RGBA picture no larger than the caller can show. decodePicture
 * checks the leading bytes, then the size in the header, and only then has stb_image decode the
 * pixels; a refusal at one of these steps returns early with a null picture. The decoded pixels
 * are copied into a Picture and passed to fitPicture, which averages blocks of source pixels when
 * a side is too long.
 */
#include "platform/net/PictureDecoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

// Only the formats a feed may carry, read from memory: less of stb_image is compiled in, and
// nothing in it can open a file.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace fw {

namespace {

bool startsWith(std::string_view bytes, std::string_view magic) {
    // The length is compared first, so memcmp never reads past the end of a short or empty
    // download.
    return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

bool looksLikeRaster(std::string_view bytes) {
    using namespace std::string_view_literals;
    return startsWith(bytes, "\x89PNG\r\n\x1a\n"sv) || startsWith(bytes, "\xFF\xD8\xFF"sv) ||
           startsWith(bytes, "GIF87a"sv) || startsWith(bytes, "GIF89a"sv);
}

}  // namespace

PicturePtr fitPicture(const PicturePtr& picture, int fitSide) {
    // A null picture, or one that needs no scaling, comes back as the same shared pointer, not a
    // copy.
    if (!picture || fitSide <= 0 || (picture->width <= fitSide && picture->height <= fitSide)) return picture;
    const int sw = picture->width, sh = picture->height;
    // The smaller ratio wins so that both sides fit: 4000 x 1000 with a fitSide of 1000 scales by
    // 0.25 to 1000 x 250.
    const double scale = std::min(double(fitSide) / sw, double(fitSide) / sh);
    const int dw = std::max(1, static_cast<int>(std::lround(sw * scale)));
    const int dh = std::max(1, static_cast<int>(std::lround(sh * scale)));
    auto out = std::make_shared<Picture>();
    out->width = dw;
    out->height = dh;
    out->rgba.resize(static_cast<std::size_t>(dw) * dh * 4);
    const std::uint8_t* src = picture->rgba.data();
    for (int y = 0; y < dh; ++y) {
        // Row y averages source rows y0 up to but not including y1. Five rows into two gives 0-1
        // and 2-4, with no gap or overlap.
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
            // Counts transparent pixels too: an opaque red of 200 beside a clear pixel keeps red
            // 200 but gets alpha 128.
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

DecodedPicture decodePicture(std::string_view bytes, int fitSide) {
    if (!looksLikeRaster(bytes)) return {PictureContent::NotRaster, nullptr};
    const DecodedPicture cannot{PictureContent::CannotDecode, nullptr};
    // stb_image takes the length as an int.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return cannot;

    auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // The header alone tells the size: a few bytes must not make us allocate gigabytes.
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return cannot;
    if (w <= 0 || h <= 0 || w > MAX_PICTURE_SIDE || h > MAX_PICTURE_SIDE) return cannot;

    // The last argument forces four channels whatever the file holds, which the copy below relies
    // on for its size.
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!pixels) return cannot;
    auto picture = std::make_shared<Picture>();
    picture->width = w;
    picture->height = h;
    picture->rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return {PictureContent::Raster, fitPicture(picture, fitSide)};
}

}  // namespace fw
