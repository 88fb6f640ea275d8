#pragma once
// A picture's pixels turned about their centre on the CPU, for the software renderer to copy
// upright afterwards: its own rotating copy turns into a temporary surface on every draw, the
// costliest thing it does.

#include <SDL.h>

#include <cstddef>
#include <vector>

namespace fw {

/// 32-bit pixels with straight (not premultiplied) alpha in any channel order, row by row.
struct PixelBlock {
    int w = 0, h = 0;
    std::vector<Uint32> pixels;
    std::size_t bytes() const { return pixels.size() * sizeof(Uint32); }
};

/// `upright` turned clockwise by `degrees` (as SDL_RenderCopyEx turns on the screen) about its
/// centre, into a block just large enough for every turned pixel; its centre is the picture's.
/// `smooth` samples between pixels (each channel interpolated, as SDL's linear scaling does),
/// else each pixel takes its nearest.
PixelBlock turnPixels(const PixelBlock& upright, double degrees, bool smooth);

/// A block's visible pixels in rectangles for copying: `solid` ones hold only pixels of alpha
/// `solidAlpha` (a see-through picture's own alpha, copied at a steady transparency, which
/// SDL does about three times as fast as blending each pixel by its own), `mixed` ones the other
/// visible pixels. Together they cover every visible pixel once and no row of clear ones.
struct BlockPieces {
    std::vector<SDL_Rect> solid, mixed;
};
BlockPieces splitPieces(const PixelBlock& block, Uint8 solidAlpha);

}  // namespace fw
