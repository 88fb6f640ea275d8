#pragma once
// See-through pixels blended straight onto the surface SDL's software renderer draws on. SDL's
// own copy of a see-through picture blends one pixel at a time and costs a fixed toll per copy;
// this walks four pixels at a time, skips the clear ones, and is one call for a whole picture.

#include <SDL.h>

#include <utility>
#include <vector>

namespace fw {

/// Blends `src` (32-bit pixels with straight alpha, `srcPitch` pixels a row, in the channel order
/// of `target`) onto `target` at `at`, each pixel weighted by its alpha times `alpha` / 255, as
/// SDL's blend mode BLEND does: colour = src x a + dst x (1 - a), alpha = a + dst alpha x (1 - a).
/// Only the part of the picture inside `clip` (target coordinates) is touched, and of each row
/// only the columns from `rowSpans[row].first` to before `.second` when spans are given (a turned
/// picture's clear corners need no walking). The target must be locked if it needs locking.
void blendPixels(SDL_Surface* target, SDL_Point at, const Uint32* src, int w, int h, int srcPitch, Uint8 alpha,
                 const SDL_Rect& clip, const std::pair<int, int>* rowSpans = nullptr);

/// Of each row of `pixels` (`w` a row), the first visible column and the one after the last
/// (0, 0 for a clear row): the spans blendPixels walks. `alphaMask` picks the alpha byte.
std::vector<std::pair<int, int>> visibleSpans(const std::vector<Uint32>& pixels, int w, Uint32 alphaMask);

}  // namespace fw
