#include "platform/net/PictureDecoder.h"

#include <climits>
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
    return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

bool looksLikeRaster(std::string_view bytes) {
    using namespace std::string_view_literals;
    return startsWith(bytes, "\x89PNG\r\n\x1a\n"sv) || startsWith(bytes, "\xFF\xD8\xFF"sv) ||
           startsWith(bytes, "GIF87a"sv) || startsWith(bytes, "GIF89a"sv);
}

}  // namespace

DecodedPicture decodePicture(std::string_view bytes) {
    if (!looksLikeRaster(bytes)) return {PictureContent::NotRaster, nullptr};
    const DecodedPicture cannot{PictureContent::CannotDecode, nullptr};
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return cannot;

    auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // The header alone tells the size: a few bytes must not make us allocate gigabytes.
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return cannot;
    if (w <= 0 || h <= 0 || w > MAX_PICTURE_SIDE || h > MAX_PICTURE_SIDE) return cannot;

    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!pixels) return cannot;
    auto picture = std::make_shared<Picture>();
    picture->width = w;
    picture->height = h;
    picture->rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return {PictureContent::Raster, std::move(picture)};
}

}  // namespace fw
