#pragma once
// PNG through libpng, whose progressive reader inflates the image data a row at a time and stops
// where the declared image ends: of data that would inflate beyond it, at most one row's worth is
// inflated, and the picture is refused.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/net/DecodeMemory.h"
#include "platform/net/PictureDecoder.h"

namespace fw {

/// The width and height in a PNG's header, as libpng reads and checks it (chunks up to the image
/// data, nothing inflated); nullopt when it cannot be read.
std::optional<PictureSize> readPngSize(std::string_view bytes, DecodeMemory& memory);

/// The picture as straight RGBA, the same pixels stb_image gives (the ancillary chunks, gamma and
/// colour profiles ignored; 16-bit samples cut to their high byte). nullptr when the file is damaged,
/// when its image data does not end where its declared size says, or when `memory` runs out.
std::shared_ptr<Picture> decodePng(std::string_view bytes, DecodeMemory& memory);

}  // namespace fw
