/*
 * Renders the stage once into a memory surface through a software renderer and saves that surface
 * as a PNG. Failures, including exceptions from the drawing, come back as text.
 */
#include "platform/sdl/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/sdl/SdlRenderer.h"

namespace fw {

std::string writeScreenshot(Stage& stage, const std::filesystem::path& assetsDir, int width, int height,
                            const std::filesystem::path& file) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return std::string("cannot make a picture: ") + SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        SDL_FreeSurface(surface);
        return std::string("cannot make a software renderer: ") + SDL_GetError();
    }
    std::string error;
    try {
        // Lives inside the try block, so it is gone before the SDL renderer it uses is destroyed.
        SdlRenderer draw(renderer, assetsDir);
        draw.drawsOnto(surface);
        draw.draw(stage, width, height, 1.0);
        // SDL may queue drawing commands; presenting carries them out on the surface before it is
        // saved.
        SDL_RenderPresent(renderer);
        if (IMG_SavePNG(surface, file.c_str()) != 0) error = file.string() + ": " + IMG_GetError();
    } catch (const std::exception& e) {
        // A renderer that cannot start (its fonts are missing) says why, and leaves nothing behind.
        error = e.what();
    }
    // Reached after success and after a caught exception alike.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return error;
}

}  // namespace fw
