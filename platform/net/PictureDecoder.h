#pragma once
// Sorts downloaded content by its first bytes and decodes the raster pictures. Used by every
// backend's HTTP client; needs no window.

#include <string_view>

#include "platform/net/Picture.h"

namespace fw {

enum class PictureContent {
    Raster,        ///< a PNG, JPEG or GIF that decoded: `picture` holds it
    CannotDecode,  ///< looks like a PNG, JPEG or GIF but is truncated, damaged or absurdly large
    NotRaster,     ///< anything else: an SVG, an HTML page, text, nothing at all
};

struct DecodedPicture {
    PictureContent content = PictureContent::NotRaster;
    PicturePtr picture;  ///< set for Raster only
};

/// The largest width or height accepted, read from the header before anything is decoded.
inline constexpr int MAX_PICTURE_SIDE = 4096;

/// Sorts and decodes `bytes`. A raster picture larger than `fitSide` on either side (0: no limit)
/// is scaled down to fit, keeping its shape, so it costs no more memory than it can show.
DecodedPicture decodePicture(std::string_view bytes, int fitSide = 0);

/// `picture` scaled down (averaging, alpha-weighted) so neither side exceeds `fitSide`; the same
/// picture when it already fits.
PicturePtr fitPicture(const PicturePtr& picture, int fitSide);

}  // namespace fw
