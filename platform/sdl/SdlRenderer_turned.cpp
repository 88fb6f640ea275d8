// See-through turned art (the ghost): turned by the CPU at whole steps, kept, and copied in
// pieces or blended straight onto the software renderer's surface.

#include "platform/sdl/SdlRenderer.h"

#include <string>
#include <utility>

#include "platform/sdl/PixelBlend.h"
#include "platform/sdl/SdlRendererParts.h"

namespace fw {

using namespace rendering;

namespace {
// The same channel order with the alpha byte unused; UNKNOWN for other layouts.
Uint32 withoutAlpha(Uint32 format) {
    switch (format) {
        case SDL_PIXELFORMAT_ARGB8888: return SDL_PIXELFORMAT_XRGB8888;
        case SDL_PIXELFORMAT_ABGR8888: return SDL_PIXELFORMAT_XBGR8888;
        case SDL_PIXELFORMAT_RGBA8888: return SDL_PIXELFORMAT_RGBX8888;
        case SDL_PIXELFORMAT_BGRA8888: return SDL_PIXELFORMAT_BGRX8888;
        default: return SDL_PIXELFORMAT_UNKNOWN;
    }
}
}  // namespace

bool SdlRenderer::copiesInPieces(const ArtPlan& plan, const ArtTiles::Grid& grid, Uint8 baked, bool flipped) const {
    return m_software && plan.exact && grid.cols == 1 && grid.rows == 1 && baked <= STEPPED_TURN_ALPHA && !flipped;
}

const SdlRenderer::TurnedCopy* SdlRenderer::turnedCopy(const Clip& clip, double k, Uint8 baked,
                                                       const ArtTiles::Finished& tile, int step, bool make) {
    const std::string prefix = artKey(clip, k, baked) + '^';
    const std::string key = prefix + std::to_string(step);
    if (TurnedCopy* t = m_turnedCopies.find(key, m_draws)) return t->image.texture ? t : nullptr;
    if (!make || !tile.texture) return nullptr;
    // The upright pixels, read back from the tile's texture once and kept beside its turns.
    const std::string uprightKey = prefix + "upright";
    TurnedCopy* upright = m_turnedCopies.find(uprightKey, m_draws);
    if (!upright) {
        TurnedCopy read;
        const int w = tile.inTile.w, h = tile.inTile.h;
        if (SDL_Texture* target = SDL_CreateTexture(m_renderer, m_textureFormat, SDL_TEXTUREACCESS_TARGET, w, h)) {
            SDL_Texture* previous = SDL_GetRenderTarget(m_renderer);
            SDL_SetRenderTarget(m_renderer, target);
            SDL_SetTextureAlphaMod(tile.texture, 255);
            SDL_SetTextureBlendMode(tile.texture, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(m_renderer, tile.texture, nullptr, nullptr);
            read.upright.pixels.resize(static_cast<std::size_t>(w) * h);
            if (SDL_RenderReadPixels(m_renderer, nullptr, m_textureFormat, read.upright.pixels.data(), w * 4) == 0) {
                read.upright.w = w;
                read.upright.h = h;
            } else {
                read.upright.pixels = {};
            }
            SDL_SetRenderTarget(m_renderer, previous);
            setRegion(m_region);
            SDL_SetTextureBlendMode(tile.texture, SDL_BLENDMODE_BLEND);
            SDL_DestroyTexture(target);
        }
        upright = &m_turnedCopies.insert(uprightKey, std::move(read), m_draws);
    }
    TurnedCopy made;
    if (!upright->upright.pixels.empty()) {
        // Turned as SDL would have turned the tile: smoothly when the tile is scaled smoothly.
        SDL_ScaleMode mode = SDL_ScaleModeNearest;
        SDL_GetTextureScaleMode(tile.texture, &mode);
        PixelBlock turned = turnPixels(upright->upright, step * TURN_STEP, mode != SDL_ScaleModeNearest);
        made.image = blendedTexture(turned, m_textureFormat);
        if (made.image.texture) {
            made.pieces = splitPieces(turned, baked);
            // The solid pieces come from a twin without an alpha channel, copied at the art's
            // steady transparency; without one they are blended like the rest.
            const Uint32 opaqueFormat = withoutAlpha(m_textureFormat);
            if (!made.pieces.solid.empty() && opaqueFormat != SDL_PIXELFORMAT_UNKNOWN)
                made.solid = blendedTexture(turned, opaqueFormat);
            if (!made.solid.texture) {
                auto& mixed = made.pieces.mixed;
                mixed.insert(mixed.end(), made.pieces.solid.begin(), made.pieces.solid.end());
                made.pieces.solid.clear();
            }
            if (m_textureMasks.alpha != 0) {
                made.turnedSpans = visibleSpans(turned.pixels, turned.w, m_textureMasks.alpha);
                made.turned = std::move(turned);
            }
        }
    }
    // A copy that could not be made is remembered as such, not tried again on every draw.
    TurnedCopy& kept = m_turnedCopies.insert(key, std::move(made), m_draws);
    return kept.image.texture ? &kept : nullptr;
}

SdlRenderer::Texture SdlRenderer::blendedTexture(const PixelBlock& block, Uint32 format) const {
    Texture made;
    made.texture = SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_STATIC, block.w, block.h);
    if (!made.texture) return made;
    SDL_UpdateTexture(made.texture, nullptr, block.pixels.data(), block.w * 4);
    SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
    made.w = block.w;
    made.h = block.h;
    return made;
}

SDL_Surface* SdlRenderer::directTarget() const {
    if (!m_software || SDL_GetRenderTarget(m_renderer)) return nullptr;
    SDL_Surface* target = m_targetSurface;
    if (!target)
        if (SDL_Window* window = SDL_RenderGetWindow(m_renderer)) target = SDL_GetWindowSurface(window);
    if (!target || target->format->BytesPerPixel != 4 || m_textureMasks.alpha == 0) return nullptr;
    if (m_textureMasks.red != target->format->Rmask || m_textureMasks.green != target->format->Gmask ||
        m_textureMasks.blue != target->format->Bmask)
        return nullptr;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(m_renderer, &sx, &sy);
    return sx == 1 && sy == 1 ? target : nullptr;
}

void SdlRenderer::drawTurnedCopy(const TurnedCopy& copy, int x, int y, Uint8 baked, Uint8 alpha) {
    if (SDL_Surface* target = copy.turned.w > 0 ? directTarget() : nullptr) {
        // What is queued goes down first, then the copy on top of it, within the viewport and
        // the clip rectangle as SDL's own copy would be.
        SDL_RenderFlush(m_renderer);
        SDL_Rect viewport, clip;
        SDL_RenderGetViewport(m_renderer, &viewport);
        if (SDL_RenderIsClipEnabled(m_renderer)) {
            SDL_RenderGetClipRect(m_renderer, &clip);
            clip.x += viewport.x;
            clip.y += viewport.y;
            SDL_IntersectRect(&clip, &viewport, &clip);
        } else {
            clip = viewport;
        }
        const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
        if (!SDL_MUSTLOCK(target) || locked)
            blendPixels(target, {viewport.x + x, viewport.y + y}, copy.turned.pixels.data(), copy.turned.w,
                        copy.turned.h, copy.turned.w, alpha, clip, copy.turnedSpans.data());
        if (locked) SDL_UnlockSurface(target);
        return;
    }
    if (copy.solid.texture) {
        SDL_SetTextureAlphaMod(copy.solid.texture, static_cast<Uint8>((baked * alpha + 127) / 255));
        for (const SDL_Rect& piece : copy.pieces.solid) {
            SDL_Rect dst{x + piece.x, y + piece.y, piece.w, piece.h};
            SDL_RenderCopy(m_renderer, copy.solid.texture, &piece, &dst);
        }
    }
    SDL_SetTextureAlphaMod(copy.image.texture, alpha);
    for (const SDL_Rect& piece : copy.pieces.mixed) {
        SDL_Rect dst{x + piece.x, y + piece.y, piece.w, piece.h};
        SDL_RenderCopy(m_renderer, copy.image.texture, &piece, &dst);
    }
}

}  // namespace fw
