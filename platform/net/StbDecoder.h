#pragma once
// JPEG and GIF through stb_image. Neither format can inflate past its declared size: stb_image
// decodes into buffers of that size, and every allocation it makes is counted in the decode's
// memory.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/net/DecodeMemory.h"
#include "platform/net/PictureDecoder.h"

namespace fw {

/// The width and height in a JPEG's or GIF's header; nullopt when it cannot be read.
std::optional<PictureSize> readStbSize(std::string_view bytes, DecodeMemory& memory);

/// The picture (a GIF's first frame) as straight RGBA; nullptr when the file is damaged or
/// `memory` runs out.
std::shared_ptr<Picture> decodeStb(std::string_view bytes, DecodeMemory& memory);

}  // namespace fw
