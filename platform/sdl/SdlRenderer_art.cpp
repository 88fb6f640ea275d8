// Art and pictures onto the output: cached layers, how a clip's art is planned, its tiles copied
// 1:1 or joined edge to edge, turned pictures put together whole, and downloaded pictures.

#include "platform/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/sdl/SdlRendererParts.h"

namespace fw {

using namespace rendering;

namespace {
constexpr double RASTER_STEP = 1.1;

// Art whose size is changing is rasterised at scales rounded up to steps of 10%, so a clip that
// grows or shrinks over a few ticks reuses its pictures.
double quantise(double k) {
    if (k <= 0) return 0;
    return std::pow(RASTER_STEP, std::ceil(std::log(k) / std::log(RASTER_STEP) - 1e-9));
}
}  // namespace

// A layer marked for caching is drawn once into an image of the output's size and that image is
// reused for as long as the layer stays where it was. An opaque one (the sky) is copied over
// what lies beneath without blending.
bool SdlRenderer::drawCachedLayer(Clip& clip, const Placement& here, double blend, int outW, int outH) {
    const std::string key = pointerKey(&clip);
    CachedLayer* layer = m_layers.find(key, m_draws);
    const Affine& m = here.m;
    bool usable = false;
    if (layer) {
        const Affine& p = layer->placedAt;
        bool moved = p.a != m.a || p.b != m.b || p.c != m.c || p.d != m.d || p.tx != m.tx || p.ty != m.ty;
        bool same = layer->clip.lock().get() == &clip && layer->frame == clip.currentFrame();
        usable = layer->image.texture && !moved && same && layer->image.w == outW && layer->image.h == outH;
    }
    if (!usable) {
        m_layers.erase(key);
        SDL_Texture* target = SDL_CreateTexture(m_renderer, m_textureFormat, SDL_TEXTUREACCESS_TARGET, outW, outH);
        if (!target) return false;
        SDL_Texture* previous = SDL_GetRenderTarget(m_renderer);
        SDL_SetRenderTarget(m_renderer, target);
        SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
        SDL_RenderClear(m_renderer);
        // The image holds the whole layer; the clips around it cut it when it is copied out.
        const Region outer = m_region;
        setRegion({{0, 0, outW, outH}, false});
        m_drawingLayer = true;
        const ClipPose& a = clip.previousPose();
        Placement parent = here;
        parent.m = m * clip.localTransform().inverse();
        parent.previous = here.previous * Affine::fromParts(a.x, a.y, a.rotation, a.scaleX, a.scaleY).inverse();
        parent.alpha = 1.0;
        drawClip(clip, parent, blend, outW, outH);
        m_drawingLayer = false;
        CachedLayer made;
        made.image = {target, outW, outH};
        made.placedAt = m;
        made.clip = clip.weak_from_this();
        made.frame = clip.currentFrame();
        if (m_software) {
            // Read back once per rebuild: a layer without a single clear pixel needs no blending.
            std::vector<Uint32> pixels(static_cast<std::size_t>(outW) * outH);
            if (SDL_RenderReadPixels(m_renderer, nullptr, m_textureFormat, pixels.data(), outW * 4) == 0)
                made.opaque = std::all_of(pixels.begin(), pixels.end(), [](Uint32 px) { return (px >> 24) == 0xFF; });
        }
        SDL_SetRenderTarget(m_renderer, previous);
        setRegion(outer);
        layer = &m_layers.insert(key, std::move(made), m_draws);
    }
    const Uint8 alpha = static_cast<Uint8>(std::lround(here.alpha * 255));
    SDL_SetTextureAlphaMod(layer->image.texture, alpha);
    SDL_SetTextureBlendMode(layer->image.texture,
                            layer->opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(m_renderer, layer->image.texture, nullptr, nullptr);
    return true;
}

// Art at a steady, even scale is rasterised at exactly that scale; unturned, it is copied 1:1 at
// whole pixels (its corner rounded down), which SDL's software renderer does with one plain
// blit, clipped to the output. Art whose size is changing is drawn scaled from a raster at the
// next 10% step.
SdlRenderer::ArtPlan SdlRenderer::planArt(const Clip& clip, const Placement& p) {
    ArtPlan plan;
    const Affine& m = p.m;
    const double sx = m.scaleX(), sy = m.scaleY();
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx <= 0 || sy <= 0) return plan;
    const bool even = std::fabs(sx - sy) <= 1e-9 * std::max(sx, sy);
    if (p.steadyScale && even) {
        plan.k = sx;
        plan.exact = true;
        if (notTurned(m)) {
            const Rect& box = clip.artRect();
            Point corner = m.apply({box.x, box.y});
            if (std::fabs(corner.x) < 1e9 && std::fabs(corner.y) < 1e9) {
                plan.aligned = true;
                plan.x = floorPixel(corner.x);
                plan.y = floorPixel(corner.y);
            }
        }
    } else {
        plan.k = quantise(std::max(sx, sy));
    }
    return plan;
}

void SdlRenderer::drawArt(Clip& clip, const Placement& p) {
    const Rect& box = clip.artRect();
    if (box.width <= 0 || box.height <= 0) return;
    const ArtPlan plan = planArt(clip, p);
    if (plan.k <= 0) return;
    const Affine& m = p.m;
    const SDL_Rect& view = m_region.rect;
    const Rect region{double(view.x), double(view.y), double(view.w), double(view.h)};
    if (!meets(m.mapRect(box), region)) return;
    const ArtTiles::Grid grid = ArtTiles::grid(box, plan.k, tileSide(plan));
    Uint8 alpha = static_cast<Uint8>(std::lround(p.alpha * 255));
    // A steady transparency goes into the tiles' pixels: SDL's copy with alpha modulation is
    // several times slower than its plain blending one.
    Uint8 baked = 255;
    if (p.steadyAlpha && alpha < 255) std::swap(baked, alpha);
    if (plan.aligned) {
        // Upright, once its tile is done, it is copied in pieces like turned see-through art.
        const ArtTiles::Id whole{clip.artSource(), box, plan.k, 0, 0, baked, grid.side};
        if (copiesInPieces(plan, grid, baked, false) && m_art->ready(whole, m_draws)) {
            const ArtTiles::Finished* f = m_art->finished(whole, m_draws);
            if (f && !f->texture) return;  // wholly clear
            if (const TurnedCopy* copy = f ? turnedCopy(clip, plan.k, baked, *f, 0, true) : nullptr) {
                // Its pixels start one in from the copy's edge.
                drawTurnedCopy(*copy, plan.x + f->inTile.x - 1, plan.y + f->inTile.y - 1, baked, alpha);
                return;
            }
        }
        for (int ty = 0; ty < grid.rows; ++ty) {
            for (int tx = 0; tx < grid.cols; ++tx) {
                SDL_Rect t = grid.tile(tx, ty);
                const int x = plan.x + t.x, y = plan.y + t.y;
                // Only what the region shows is rasterised and copied.
                SDL_Rect need{std::max(0, view.x - x), std::max(0, view.y - y), 0, 0};
                need.w = std::min(t.w, view.x + view.w - x) - need.x;
                need.h = std::min(t.h, view.y + view.h - y) - need.y;
                if (need.w <= 0 || need.h <= 0) continue;
                m_art->drawAligned({clip.artSource(), box, plan.k, tx, ty, baked, grid.side}, x, y, need, alpha, m_draws);
            }
        }
        return;
    }
    if (grid.cols * grid.rows > 1) {
        drawJoinedTiles(clip, plan, grid, m, baked, alpha, region);
        return;
    }
    // Turned, mirrored or changing size, and one tile: it goes whole through SDL's transforming copy.
    const ArtTiles::Finished* f = m_art->finished({clip.artSource(), box, plan.k, 0, 0, baked}, m_draws);
    if (!f || !f->texture) return;
    const bool flipX = mirrored(m);
    const double angle = copyAngle(m);
    Rect part{box.x + f->inTile.x / plan.k, box.y + f->inTile.y / plan.k, f->inTile.w / plan.k, f->inTile.h / plan.k};
    Point c = m.apply({part.x + part.width / 2, part.y + part.height / 2});
    if (copiesInPieces(plan, grid, baked, flipX)) {
        const int step = static_cast<int>(std::lround(angle / TURN_STEP));
        if (const TurnedCopy* turned = turnedCopy(clip, plan.k, baked, *f, step, true)) {
            // Its centre is the picture's: on the pixel nearest to where that falls.
            drawTurnedCopy(*turned, static_cast<int>(std::floor(c.x - turned->image.w / 2.0 + 0.5)),
                           static_cast<int>(std::floor(c.y - turned->image.h / 2.0 + 0.5)), baked, alpha);
            return;
        }
    }
    double w = plan.exact ? f->inTile.w : part.width * m.scaleX();
    double h = plan.exact ? f->inTile.h : part.height * m.scaleY();
    SDL_FRect dst{static_cast<float>(c.x - w / 2), static_cast<float>(c.y - h / 2), static_cast<float>(w),
                  static_cast<float>(h)};
    SDL_SetTextureAlphaMod(f->texture, alpha);
    SDL_SetTextureBlendMode(f->texture, SDL_BLENDMODE_BLEND);
    SDL_RenderCopyExF(m_renderer, f->texture, nullptr, &dst, angle, nullptr, flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

// The tiles of one picture drawn other than 1:1 must meet edge to edge: a gap shows what lies
// beneath, an overlap draws a see-through picture twice there (a dark line down a dimming
// layer). So no upright tile (mirrored, or changing size) is placed on its own: it is copied
// into a whole-pixel rectangle whose every edge is worked out from the picture's pixel edge it
// lies on, the same way for the tiles on both sides of it. SDL's rotating copy places each copy
// on its own, so a turned picture is first put together from its tiles, 1:1, in one texture.
void SdlRenderer::drawJoinedTiles(Clip& clip, const ArtPlan& plan, const ArtTiles::Grid& grid, const Affine& m,
                                  Uint8 baked, Uint8 alpha, const Rect& region) {
    const Rect& box = clip.artRect();
    const double tiny = 1e-9 * (std::fabs(m.a) + std::fabs(m.d) + std::fabs(m.b) + std::fabs(m.c));
    const bool upright = std::fabs(m.b) <= tiny && std::fabs(m.c) <= tiny;
    // Device edges of picture pixel edges. Art at its exact scale keeps its pixels whole: the
    // picture's first edge is rounded down once and the rest follow it pixel by pixel.
    const double sx = m.a < 0 ? -1 : 1, sy = m.d < 0 ? -1 : 1;
    const int originX = floorPixel(m.a * box.x + m.tx), originY = floorPixel(m.d * box.y + m.ty);
    auto edgeX = [&](int px) {
        return plan.exact ? originX + static_cast<int>(sx) * px
                          : static_cast<int>(std::floor(m.a * (box.x + px / plan.k) + m.tx + 0.5));
    };
    auto edgeY = [&](int py) {
        return plan.exact ? originY + static_cast<int>(sy) * py
                          : static_cast<int>(std::floor(m.d * (box.y + py / plan.k) + m.ty + 0.5));
    };
    const SDL_RendererFlip flip =
        static_cast<SDL_RendererFlip>((m.a < 0 ? SDL_FLIP_HORIZONTAL : 0) | (m.d < 0 ? SDL_FLIP_VERTICAL : 0));
    const bool flipX = (m.a * m.d - m.b * m.c) < 0;
    const double angle = (flipX ? std::atan2(-m.b, -m.a) : std::atan2(m.b, m.a)) * 180.0 / M_PI;
    if (!upright) {
        if (const Texture* whole = wholePicture(clip, plan, grid, baked)) {
            // Its pixels reach a hair past the box (the last ones are partly in it).
            const Point c = m.apply({box.x + whole->w / plan.k / 2, box.y + whole->h / plan.k / 2});
            const double w = plan.exact ? whole->w : whole->w / plan.k * m.scaleX();
            const double h = plan.exact ? whole->h : whole->h / plan.k * m.scaleY();
            SDL_FRect dst{static_cast<float>(c.x - w / 2), static_cast<float>(c.y - h / 2), static_cast<float>(w),
                          static_cast<float>(h)};
            SDL_SetTextureAlphaMod(whole->texture, alpha);
            SDL_RenderCopyExF(m_renderer, whole->texture, nullptr, &dst, angle, nullptr,
                              flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
            return;
        }
    }
    for (int ty = 0; ty < grid.rows; ++ty) {
        for (int tx = 0; tx < grid.cols; ++tx) {
            SDL_Rect t = grid.tile(tx, ty);
            Rect tileBox{box.x + t.x / plan.k, box.y + t.y / plan.k, t.w / plan.k, t.h / plan.k};
            if (!meets(m.mapRect(tileBox), region)) continue;
            const ArtTiles::Finished* f = m_art->finished({clip.artSource(), box, plan.k, tx, ty, baked, grid.side}, m_draws);
            if (!f || !f->texture) continue;
            // The tile's visible part, in picture pixels.
            const int left = t.x + f->inTile.x, right = left + f->inTile.w;
            const int top = t.y + f->inTile.y, bottom = top + f->inTile.h;
            SDL_SetTextureAlphaMod(f->texture, alpha);
            SDL_SetTextureBlendMode(f->texture, SDL_BLENDMODE_BLEND);
            if (upright) {
                const int x0 = edgeX(left), x1 = edgeX(right), y0 = edgeY(top), y1 = edgeY(bottom);
                SDL_Rect dst{std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
                if (dst.w <= 0 || dst.h <= 0) continue;
                SDL_RenderCopyEx(m_renderer, f->texture, nullptr, &dst, 0, nullptr, flip);
                continue;
            }
            // Turned, and too large to be put together: each tile through SDL's rotating copy,
            // a hair larger when drawn scaled.
            Rect part{box.x + left / plan.k, box.y + top / plan.k, (right - left) / plan.k, (bottom - top) / plan.k};
            Point c = m.apply({part.x + part.width / 2, part.y + part.height / 2});
            double w = plan.exact ? f->inTile.w : part.width * m.scaleX() + 1;
            double h = plan.exact ? f->inTile.h : part.height * m.scaleY() + 1;
            SDL_FRect dst{static_cast<float>(c.x - w / 2), static_cast<float>(c.y - h / 2), static_cast<float>(w),
                          static_cast<float>(h)};
            SDL_RenderCopyExF(m_renderer, f->texture, nullptr, &dst, angle, nullptr,
                              flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        }
    }
}

const SdlRenderer::Texture* SdlRenderer::wholePicture(Clip& clip, const ArtPlan& plan, const ArtTiles::Grid& grid,
                                                      Uint8 baked) {
    const Rect& box = clip.artRect();
    const std::string key = artKey(clip, plan.k, baked);
    if (Texture* t = m_wholePictures.find(key, m_draws)) return t->texture ? t : nullptr;
    Texture made;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m_renderer, &info);
    const bool fits = (info.max_texture_width <= 0 || grid.width <= info.max_texture_width) &&
                      (info.max_texture_height <= 0 || grid.height <= info.max_texture_height);
    if (fits) made.texture = SDL_CreateTexture(m_renderer, m_textureFormat, SDL_TEXTUREACCESS_TARGET, grid.width, grid.height);
    if (made.texture) {
        made.w = grid.width;
        made.h = grid.height;
        SDL_Texture* previous = SDL_GetRenderTarget(m_renderer);
        SDL_SetRenderTarget(m_renderer, made.texture);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
        SDL_RenderClear(m_renderer);
        for (int ty = 0; ty < grid.rows; ++ty) {
            for (int tx = 0; tx < grid.cols; ++tx) {
                const ArtTiles::Finished* f = m_art->finished({clip.artSource(), box, plan.k, tx, ty, baked, grid.side}, m_draws);
                if (!f || !f->texture) continue;
                const SDL_Rect t = grid.tile(tx, ty);
                // Pixels as they are, transparency included: the tiles do not overlap.
                SDL_SetTextureAlphaMod(f->texture, 255);
                SDL_SetTextureBlendMode(f->texture, SDL_BLENDMODE_NONE);
                SDL_Rect dst{t.x + f->inTile.x, t.y + f->inTile.y, f->inTile.w, f->inTile.h};
                SDL_RenderCopy(m_renderer, f->texture, nullptr, &dst);
            }
        }
        SDL_SetRenderTarget(m_renderer, previous);
        setRegion(m_region);
        SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
    }
    Texture& kept = m_wholePictures.insert(key, made, m_draws);
    return kept.texture ? &kept : nullptr;
}

void SdlRenderer::drawPicture(Clip& clip, const Affine& m, double alpha) {
    const PicturePtr& picture = clip.picture();
    if (!picture || picture->width <= 0 || picture->height <= 0) return;
    const std::string key = pointerKey(picture.get());
    PictureTexture* entry = m_pictures.find(key, m_draws);
    if (!entry || entry->picture.lock() != picture) {
        PictureTexture made;
        made.picture = picture;
        SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(picture->rgba.data()), picture->width, picture->height, 32,
            picture->width * 4, SDL_PIXELFORMAT_RGBA32);
        if (surf) {
            made.image.texture = SDL_CreateTextureFromSurface(m_renderer, surf);
            SDL_FreeSurface(surf);
        }
        if (made.image.texture) SDL_SetTextureBlendMode(made.image.texture, SDL_BLENDMODE_BLEND);
        made.image.w = picture->width;
        made.image.h = picture->height;
        entry = &m_pictures.insert(key, std::move(made), m_draws);
    }
    if (!entry->image.texture) return;
    Point c = m.apply({picture->width / 2.0, picture->height / 2.0});
    double w = picture->width * m.scaleX(), h = picture->height * m.scaleY();
    SDL_FRect dst{static_cast<float>(c.x - w / 2), static_cast<float>(c.y - h / 2), static_cast<float>(w),
                  static_cast<float>(h)};
    bool flipX = (m.a * m.d - m.b * m.c) < 0;
    SDL_SetTextureAlphaMod(entry->image.texture, static_cast<Uint8>(std::lround(alpha * 255)));
    SDL_RenderCopyExF(m_renderer, entry->image.texture, nullptr, &dst, m.rotationDeg(), nullptr,
                      flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

}  // namespace fw
