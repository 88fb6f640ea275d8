#pragma once
// The straight blend built a second time with only the path that walks one pixel at a time: the
// one the browser draws with (PixelBlendScalar.cpp).

#include <SDL.h>

#include <utility>

namespace fw::scalar {

/// fw::blendPixels without SSE2: the same contract, to the byte.
void blendPixels(SDL_Surface* target, SDL_Point at, const Uint32* src, int w, int h, int srcPitch, Uint8 alpha,
                 const SDL_Rect& clip, const std::pair<int, int>* rowSpans = nullptr);

}  // namespace fw::scalar
