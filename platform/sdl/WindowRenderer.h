#pragma once
// Chooses how the window is drawn. A real graphics card draws through SDL's accelerated
// renderer. Where OpenGL is itself a CPU rasteriser (Mesa's llvmpipe or softpipe: a virtual X
// server, a machine without a GPU driver), every pixel would go through a JIT-compiled shader on
// the CPU; SDL's own software renderer draws the same frame with plain blits for a fraction of
// that, into the window's shared-memory framebuffer.

#include <SDL2/SDL.h>

#include <string_view>

namespace fw {

struct WindowRenderer {
    SDL_Renderer* renderer = nullptr;
    /// Presenting waits for the display's refresh (a real vsync), so the wait paces the frames.
    bool vsyncPaces = false;
};

/// True for the names Mesa gives its CPU rasterisers ("llvmpipe (LLVM 15.0.6, 256 bits)").
bool isCpuRasteriser(std::string_view glRenderer);

/// Makes the window's renderer as above. `SDL_RENDER_DRIVER`, when set, is the player's own
/// choice and is taken as it is. Returns a null renderer (with SDL's error) when none works.
WindowRenderer createWindowRenderer(SDL_Window* window);

}  // namespace fw
