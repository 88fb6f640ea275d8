/*
 * Reads the size or the pixels of a JPEG or GIF with stb_image, whose allocation macros are
 * pointed at three hooks. The hooks get no context argument, so they ask for the thread's current
 * DecodeMemory; both entry points therefore set up a UsingDecodeMemory before they call stb_image.
 */
#include "platform/net/StbDecoder.h"

#include <climits>

namespace fw {
namespace {

void* stbAllocate(std::size_t bytes) {
    DecodeMemory* memory = currentDecodeMemory();
    // With no current memory the request fails, which stb_image handles as running out of memory.
    return memory ? memory->allocate(bytes) : nullptr;
}
void* stbReallocate(void* block, std::size_t bytes) {
    DecodeMemory* memory = currentDecodeMemory();
    return memory ? memory->reallocate(block, bytes) : nullptr;
}
void stbFree(void* block) {
    if (DecodeMemory* memory = currentDecodeMemory()) memory->release(block);
}

}  // namespace
}  // namespace fw

// Only the formats a feed may carry besides PNG (which libpng reads), from memory only: less of
// stb_image is compiled in, and nothing in it can open a file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS fw::MAX_PICTURE_SIDE
#define STBI_MALLOC(bytes) fw::stbAllocate(bytes)
#define STBI_REALLOC(block, bytes) fw::stbReallocate(block, bytes)
#define STBI_FREE(block) fw::stbFree(block)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace fw {

std::optional<PictureSize> readStbSize(std::string_view bytes, DecodeMemory& memory) {
    // stb_image takes the length as an int, so a longer input is refused before the cast could
    // change it.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    UsingDecodeMemory counted(memory);
    int w = 0, h = 0, channels = 0;
    auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    if (!stbi_info_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &channels)) return std::nullopt;
    return PictureSize{w, h};
}

std::shared_ptr<Picture> decodeStb(std::string_view bytes, DecodeMemory& memory) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    UsingDecodeMemory counted(memory);
    int w = 0, h = 0, channels = 0;
    auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    // The final 4 forces RGBA output; `channels` only reports what the file held.
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) return nullptr;
    const std::size_t pixelBytes = std::size_t(w) * std::size_t(h) * 4;
    std::shared_ptr<Picture> picture;
    // The copy is charged while stb_image's own buffer still is: 1000 by 500 pixels need 2,000,000
    // more bytes here. On success that charge stays with the caller.
    if (memory.take(pixelBytes)) {
        picture = std::make_shared<Picture>();
        picture->width = w;
        picture->height = h;
        picture->rgba.assign(pixels, pixels + pixelBytes);
    }
    // Reached even when the charge was refused, and while `counted` still lives, because stbFree
    // needs the current memory.
    stbi_image_free(pixels);
    return picture;
}

}  // namespace fw
