#include "platform/sdl/WindowRenderer.h"

#include <SDL2/SDL_opengl.h>

#include <array>
#include <filesystem>
#include <string>

namespace fw {

namespace {
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return "";
    const std::string_view name(info.name);
    if (name != "opengl" && name != "opengles2" && name != "opengles") return "";
    // The renderer's context is current once it exists.
    using GetString = const GLubyte* (APIENTRY*)(GLenum);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return "";
    const GLubyte* text = getString(GL_RENDERER);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Without a GPU render node, Mesa can only rasterise on the CPU; asking OpenGL would load and
// JIT-compile its rasteriser (tens of megabytes) just to hear that.
bool hasGpuRenderNode() {
#ifdef __linux__
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

WindowRenderer software(SDL_Window* window) {
    // The window's own framebuffer (MIT-SHM on X11), not a texture drawn by OpenGL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    WindowRenderer made;
    made.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return made;
}
}  // namespace

bool isCpuRasteriser(std::string_view glRenderer) {
    constexpr std::array<std::string_view, 4> names{"llvmpipe", "softpipe", "Software Rasterizer", "SWR"};
    for (std::string_view n : names)
        if (glRenderer.find(n) != std::string_view::npos) return true;
    return false;
}

WindowRenderer createWindowRenderer(SDL_Window* window) {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool playerChose = asked && *asked;
    if (!playerChose && !hasGpuRenderNode()) return software(window);
    SDL_Renderer* accelerated = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!accelerated) return software(window);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(accelerated, &info);
    const std::string gl = glRendererName(accelerated);
    if (!playerChose && isCpuRasteriser(gl)) {
        SDL_DestroyRenderer(accelerated);
        return software(window);
    }
    WindowRenderer made;
    made.renderer = accelerated;
    // SDL's software renderer takes the vsync flag and presents at once; only a real device's
    // present waits for the display.
    made.vsyncPaces = (info.flags & SDL_RENDERER_PRESENTVSYNC) && (info.flags & SDL_RENDERER_ACCELERATED) &&
                      !isCpuRasteriser(gl);
    return made;
}

}  // namespace fw
