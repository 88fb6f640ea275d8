#pragma once
// Sorts downloaded content by its first bytes and decodes the raster pictures. Used by every
// backend's HTTP client; needs no window.

#include <cstddef>
#include <optional>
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

struct PictureSize {
    int width = 0;
    int height = 0;
};

/// The largest width or height accepted, read from the header before anything is decoded.
inline constexpr int MAX_PICTURE_SIDE = 4096;

/// The size a PNG, JPEG or GIF declares in its header, read without decoding anything; nullopt
/// for other content, for a header that cannot be read and for a side beyond MAX_PICTURE_SIDE.
std::optional<PictureSize> declaredPictureSize(std::string_view bytes);

/// The bytes a picture of the size `bytes` declare takes once decoded (width x height x 4); 0
/// when `declaredPictureSize` has none.
std::size_t declaredPictureBytes(std::string_view bytes);

/// What one decode cost.
struct DecodeCost {
    std::size_t peakBytes = 0;  ///< the most held at once: the codec's working memory and the pixels
};

/// Sorts and decodes `bytes`. A raster picture larger than `fitSide` on either side (0: no limit)
/// is scaled down to fit, keeping its shape, so it costs no more memory than it can show.
/// The decode holds at most its declared pixels, their scaled copy and the codec's working
/// memory (a PNG: a few rows; a JPEG or GIF: a few bytes a pixel); data that would take more
/// (a PNG whose image data inflates past its declared size) is refused as CannotDecode, without
/// being inflated. `cost`, when given, learns what the decode held.
DecodedPicture decodePicture(std::string_view bytes, int fitSide = 0, DecodeCost* cost = nullptr);

/// `picture` scaled down (averaging, alpha-weighted) so neither side exceeds `fitSide`; the same
/// picture when it already fits.
PicturePtr fitPicture(const PicturePtr& picture, int fitSide);

/// The size `fitPicture` gives a picture of `size`.
PictureSize fittedSize(PictureSize size, int fitSide);

}  // namespace fw
