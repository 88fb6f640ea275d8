#include "platform/sdl/SdlRenderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/display/Catalog.h"

namespace fw {

namespace {
constexpr int MAX_TILE = 1024;  // device pixels per art tile side
constexpr double RASTER_STEP = 1.1;
// The text faces, found in fontDir().
constexpr const char* FONT_REGULAR = "DejaVuSans.ttf";
constexpr const char* FONT_BOLD = "DejaVuSans-Bold.ttf";
constexpr double STAGE_W = Stage::DESIGN_WIDTH;
constexpr double STAGE_H = Stage::DESIGN_HEIGHT;

double lerp(double a, double b, double t) { return a + (b - a) * t; }

double lerpAngle(double a, double b, double t) {
    double d = std::fmod(b - a, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return a + d * t;
}

// Raster scales are rounded up to steps of 10% so a clip that changes size a little reuses
// its pictures.
double quantise(double k) {
    if (k <= 0) return 0;
    return std::pow(RASTER_STEP, std::ceil(std::log(k) / std::log(RASTER_STEP) - 1e-9));
}

// Without this check a missing face is found only when text is drawn, and then draws nothing.
void checkFace(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        int why = errno;
        throw AssetError("fonts: cannot open " + file.string() + ": " + std::strerror(why));
    }
    std::fclose(f);
    TTF_Font* font = TTF_OpenFont(file.c_str(), 12);
    if (!font) throw AssetError("fonts: " + file.string() + " is not a usable font: " + TTF_GetError());
    TTF_CloseFont(font);
}
}  // namespace

std::filesystem::path SdlRenderer::fontDir() {
    if (const char* env = std::getenv("FROSTWHEEL_FONTS"); env && *env) return env;
    return FROSTWHEEL_FONT_DIR;
}

std::filesystem::path SdlRenderer::fontFile(bool bold) { return fontDir() / (bold ? FONT_BOLD : FONT_REGULAR); }

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::filesystem::path assetsDir)
    : m_renderer(renderer), m_assetsDir(std::move(assetsDir)), m_regularFace(fontFile(false)),
      m_boldFace(fontFile(true)) {
    if (!TTF_WasInit() && TTF_Init() != 0)
        throw std::runtime_error(std::string("cannot start the text renderer: ") + TTF_GetError());
    checkFace(m_regularFace);
    checkFace(m_boldFace);
}

SdlRenderer::~SdlRenderer() {
    for (auto& [k, t] : m_art) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : m_text) SDL_DestroyTexture(t.texture);
    for (auto& [k, f] : m_fonts) TTF_CloseFont(f);
    for (auto& [k, l] : m_layers) SDL_DestroyTexture(l.image.texture);
    for (auto& [k, p] : m_pictures) SDL_DestroyTexture(p.image.texture);
}

void SdlRenderer::stageFit(int w, int h, double& scale, double& ox, double& oy) {
    scale = std::min(w / STAGE_W, h / STAGE_H);
    ox = (w - STAGE_W * scale) / 2;
    oy = (h - STAGE_H * scale) / 2;
}

Point SdlRenderer::toStage(int w, int h, double px, double py) {
    double s, ox, oy;
    stageFit(w, h, s, ox, oy);
    return {(px - ox) / s, (py - oy) / s};
}

void SdlRenderer::evictUnused() {
    constexpr long KEEP_DRAWS = 600;  // about ten seconds of frames
    for (auto* cache : {&m_art, &m_text}) {
        std::erase_if(*cache, [&](auto& entry) {
            if (m_draws - entry.second.lastUsed < KEEP_DRAWS) return false;
            if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
            return true;
        });
    }
    std::erase_if(m_pictures, [&](auto& entry) {
        if (!entry.second.picture.expired() && m_draws - entry.second.image.lastUsed < KEEP_DRAWS) return false;
        if (entry.second.image.texture) SDL_DestroyTexture(entry.second.image.texture);
        return true;
    });
}

void SdlRenderer::draw(Stage& stage, int outW, int outH, double blend) {
    if (++m_draws % 300 == 0) evictUnused();
    SDL_SetRenderDrawColor(m_renderer, 0x0e, 0x23, 0x40, 255);
    SDL_RenderClear(m_renderer);
    double s, ox, oy;
    stageFit(outW, outH, s, ox, oy);
    Affine toDevice{s, 0, 0, s, ox, oy};
    drawClip(stage.root(), Affine{}, 1.0, blend, toDevice, outW, outH);
    // Screens narrower than 4:3 show bars above and below the stage.
    if (oy > 0.5) {
        SDL_SetRenderDrawColor(m_renderer, 0x06, 0x10, 0x20, 255);
        SDL_Rect top{0, 0, outW, static_cast<int>(std::floor(oy))};
        SDL_Rect bottom{0, static_cast<int>(std::ceil(oy + STAGE_H * s)), outW, outH};
        SDL_RenderFillRect(m_renderer, &top);
        SDL_RenderFillRect(m_renderer, &bottom);
    }
}

void SdlRenderer::drawClip(Clip& clip, const Affine& parent, double alpha, double blend, const Affine& toDevice,
                           int outW, int outH) {
    if (!clip.isShown()) return;
    const ClipPose& a = clip.previousPose();
    const ClipPose& b = clip.pose();
    Affine local = Affine::fromParts(lerp(a.x, b.x, blend), lerp(a.y, b.y, blend),
                                     lerpAngle(a.rotation, b.rotation, blend), lerp(a.scaleX, b.scaleX, blend),
                                     lerp(a.scaleY, b.scaleY, blend));
    Affine m = parent * local;
    if (clip.pressed()) {
        // Pressed buttons sink a little around their centre.
        Rect r = clip.localBounds();
        double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
        m = m * Affine{0.94, 0, 0, 0.94, cx * 0.06, cy * 0.06};
    }
    double alphaHere = alpha * std::clamp(lerp(a.alpha, b.alpha, blend), 0.0, 1.0);
    if (alphaHere <= 0.001) return;
    if (clip.cacheAsBitmap() && !m_drawingLayer && m_prefetchUntilMs == 0 && drawCachedLayer(clip, m, alphaHere, blend, toDevice, outW, outH))
        return;
    if (clip.kind() == Clip::Kind::Art) drawArt(clip, toDevice * m, alphaHere, outW, outH);
    if (clip.kind() == Clip::Kind::Text && m_prefetchUntilMs == 0) drawText(clip, toDevice * m, alphaHere);
    if (clip.kind() == Clip::Kind::Picture && m_prefetchUntilMs == 0) drawPicture(clip, toDevice * m, alphaHere);
    for (auto& ch : clip.children()) drawClip(*ch, m, alphaHere, blend, toDevice, outW, outH);
}

// A layer marked for caching is drawn once into an image of the output's size and that image is
// reused for as long as the layer stays where it was.
bool SdlRenderer::drawCachedLayer(Clip& clip, const Affine& m, double alpha, double blend, const Affine& toDevice,
                                  int outW, int outH) {
    std::erase_if(m_layers, [](auto& entry) {
        if (!entry.second.clip.expired()) return false;
        SDL_DestroyTexture(entry.second.image.texture);
        return true;
    });
    CachedLayer& layer = m_layers[&clip];
    const Affine& p = layer.placedAt;
    bool moved = p.a != m.a || p.b != m.b || p.c != m.c || p.d != m.d || p.tx != m.tx || p.ty != m.ty;
    bool same = layer.clip.lock().get() == &clip && layer.frame == clip.currentFrame();
    if (!layer.image.texture || moved || !same || layer.image.w != outW || layer.image.h != outH) {
        if (layer.image.texture) SDL_DestroyTexture(layer.image.texture);
        layer.image = {};
        SDL_Texture* target =
            SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outW, outH);
        if (!target) return false;
        SDL_Texture* previous = SDL_GetRenderTarget(m_renderer);
        SDL_SetRenderTarget(m_renderer, target);
        SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
        SDL_RenderClear(m_renderer);
        m_drawingLayer = true;
        Affine parent = m * clip.localTransform().inverse();
        drawClip(clip, parent, 1.0, blend, toDevice, outW, outH);
        m_drawingLayer = false;
        SDL_SetRenderTarget(m_renderer, previous);
        layer.image = {target, outW, outH};
        layer.placedAt = m;
        layer.clip = clip.weak_from_this();
        layer.frame = clip.currentFrame();
    }
    SDL_SetTextureAlphaMod(layer.image.texture, static_cast<Uint8>(std::lround(alpha * 255)));
    SDL_RenderCopy(m_renderer, layer.image.texture, nullptr, nullptr);
    return true;
}

std::string& SdlRenderer::svgText(const std::string& source) {
    auto it = m_svg.find(source);
    if (it != m_svg.end()) return it->second;
    std::ifstream in(m_assetsDir / source, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return m_svg[source] = ss.str();
}

SdlRenderer::Texture& SdlRenderer::artTexture(const std::string& source, const Rect& box, double k, int tx, int ty,
                                              int tiles, Rect& tileBox) {
    // Tiles split the picture into equal parts in its own units.
    int cols = tiles & 0xffff, rows = tiles >> 16;
    tileBox = {box.x + box.width * tx / cols, box.y + box.height * ty / rows, box.width / cols, box.height / rows};
    std::ostringstream key;
    key << source << '@' << k << '#' << tx << ',' << ty << '/' << cols << 'x' << rows;
    auto it = m_art.find(key.str());
    if (it != m_art.end()) {
        it->second.lastUsed = m_draws;
        return it->second;
    }

    int pw = std::max(1, static_cast<int>(std::ceil(tileBox.width * k)));
    int ph = std::max(1, static_cast<int>(std::ceil(tileBox.height * k)));
    std::string svg = svgText(source);
    if (cols > 1 || rows > 1) {
        // Render one tile by pointing the picture's viewBox at it.
        std::ostringstream vb;
        vb.precision(10);
        vb << tileBox.x << ' ' << tileBox.y << ' ' << tileBox.width << ' ' << tileBox.height;
        std::size_t open = svg.find("<svg");
        std::size_t close = svg.find('>', open);
        if (open != std::string::npos && close != std::string::npos) {
            std::string tag = svg.substr(open, close - open);
            tag = std::regex_replace(tag, std::regex(R"(viewBox\s*=\s*"[^"]*")"), "viewBox=\"" + vb.str() + "\"");
            tag = std::regex_replace(tag, std::regex(R"(\swidth\s*=\s*"[^"]*")"), " width=\"" + std::to_string(pw) + "\"");
            tag = std::regex_replace(tag, std::regex(R"(\sheight\s*=\s*"[^"]*")"), " height=\"" + std::to_string(ph) + "\"");
            svg = svg.substr(0, open) + tag + svg.substr(close);
        }
    }
    Texture t;
    SDL_RWops* rw = svg.empty() ? nullptr : SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) return m_art[key.str()] = t;  // an unreadable picture draws as nothing
    SDL_Surface* surf = IMG_LoadSizedSVG_RW(rw, pw, ph);
    SDL_RWclose(rw);
    if (surf) {
        t.texture = SDL_CreateTextureFromSurface(m_renderer, surf);
        t.w = surf->w;
        t.h = surf->h;
        SDL_FreeSurface(surf);
        if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    }
    t.lastUsed = m_draws;
    return m_art[key.str()] = t;
}

void SdlRenderer::drawArt(Clip& clip, const Affine& m, double alpha, int outW, int outH) {
    const Rect& box = clip.artRect();
    double sx = m.scaleX(), sy = m.scaleY();
    double k = quantise(std::max(sx, sy));
    if (k <= 0) return;
    // While prefetching, pictures just outside the view are prepared too, and nothing is drawn.
    const double margin = m_prefetchUntilMs > 0 ? std::max(outW, outH) * 0.75 : 0;
    auto offView = [&](const Rect& r) {
        return r.x > outW + margin || r.y > outH + margin || r.x + r.width < -margin || r.y + r.height < -margin;
    };
    if (offView(m.mapRect(box))) return;
    int cols = std::max(1, static_cast<int>(std::ceil(box.width * k / MAX_TILE)));
    int rows = std::max(1, static_cast<int>(std::ceil(box.height * k / MAX_TILE)));
    double angle = m.rotationDeg();
    bool flipX = (m.a * m.d - m.b * m.c) < 0;
    // Only the tiles whose part of the picture can meet the view (with its margin) are visited.
    int txFrom = 0, txTo = cols - 1, tyFrom = 0, tyTo = rows - 1;
    if (cols * rows > 1) {
        Rect view = m.inverse().mapRect({-margin, -margin, outW + 2 * margin, outH + 2 * margin});
        auto range = [](double lo, double hi, double start, double size, int count, int& from, int& to) {
            from = std::clamp(static_cast<int>(std::floor((lo - start) / size * count)), 0, count - 1);
            to = std::clamp(static_cast<int>(std::floor((hi - start) / size * count)), 0, count - 1);
        };
        range(view.x, view.x + view.width, box.x, box.width, cols, txFrom, txTo);
        range(view.y, view.y + view.height, box.y, box.height, rows, tyFrom, tyTo);
    }
    for (int ty = tyFrom; ty <= tyTo; ++ty) {
        for (int tx = txFrom; tx <= txTo; ++tx) {
            Rect tileBox;
            int tiles = cols | (rows << 16);
            // Cull tiles off screen before rasterising them.
            Rect guess{box.x + box.width * tx / cols, box.y + box.height * ty / rows, box.width / cols, box.height / rows};
            if (offView(m.mapRect(guess))) continue;
            if (m_prefetchUntilMs > 0) {
                if (SDL_GetTicks64() >= m_prefetchUntilMs) return;
                artTexture(clip.artSource(), box, k, tx, ty, tiles, tileBox);
                continue;
            }
            Texture& t = artTexture(clip.artSource(), box, k, tx, ty, tiles, tileBox);
            if (!t.texture) continue;
            Point c = m.apply({tileBox.x + tileBox.width / 2, tileBox.y + tileBox.height / 2});
            // A hair of overlap hides seams between tiles.
            double w = tileBox.width * sx + (cols > 1 ? 1 : 0), h = tileBox.height * sy + (rows > 1 ? 1 : 0);
            SDL_FRect dst{static_cast<float>(c.x - w / 2), static_cast<float>(c.y - h / 2), static_cast<float>(w),
                          static_cast<float>(h)};
            SDL_SetTextureAlphaMod(t.texture, static_cast<Uint8>(std::lround(alpha * 255)));
            SDL_RenderCopyExF(m_renderer, t.texture, nullptr, &dst, angle, nullptr,
                              flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        }
    }
}

void SdlRenderer::drawPicture(Clip& clip, const Affine& m, double alpha) {
    const PicturePtr& picture = clip.picture();
    if (!picture || picture->width <= 0 || picture->height <= 0) return;
    PictureTexture& entry = m_pictures[picture.get()];
    if (entry.picture.lock() != picture) {
        if (entry.image.texture) SDL_DestroyTexture(entry.image.texture);
        entry = {};
        entry.picture = picture;
        SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(picture->rgba.data()), picture->width, picture->height, 32,
            picture->width * 4, SDL_PIXELFORMAT_RGBA32);
        if (surf) {
            entry.image.texture = SDL_CreateTextureFromSurface(m_renderer, surf);
            SDL_FreeSurface(surf);
        }
        if (entry.image.texture) SDL_SetTextureBlendMode(entry.image.texture, SDL_BLENDMODE_BLEND);
        entry.image.w = picture->width;
        entry.image.h = picture->height;
    }
    entry.image.lastUsed = m_draws;
    if (!entry.image.texture) return;
    Point c = m.apply({picture->width / 2.0, picture->height / 2.0});
    double w = picture->width * m.scaleX(), h = picture->height * m.scaleY();
    SDL_FRect dst{static_cast<float>(c.x - w / 2), static_cast<float>(c.y - h / 2), static_cast<float>(w),
                  static_cast<float>(h)};
    bool flipX = (m.a * m.d - m.b * m.c) < 0;
    SDL_SetTextureAlphaMod(entry.image.texture, static_cast<Uint8>(std::lround(alpha * 255)));
    SDL_RenderCopyExF(m_renderer, entry.image.texture, nullptr, &dst, m.rotationDeg(), nullptr,
                      flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

void SdlRenderer::prefetch(Stage& stage, int outW, int outH, double budgetMs) {
    if (budgetMs <= 0) return;
    double s, ox, oy;
    stageFit(outW, outH, s, ox, oy);
    m_prefetchUntilMs = SDL_GetTicks64() + static_cast<Uint64>(budgetMs);
    drawClip(stage.root(), Affine{}, 1.0, 1.0, Affine{s, 0, 0, s, ox, oy}, outW, outH);
    m_prefetchUntilMs = 0;
}

::_TTF_Font* SdlRenderer::font(bool bold, int px, int outline) {
    std::string key = std::string(bold ? "b" : "r") + std::to_string(px) + "o" + std::to_string(outline);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont((bold ? m_boldFace : m_regularFace).c_str(), px);
    if (f && outline > 0) TTF_SetFontOutline(f, outline);
    return m_fonts[key] = f;
}

void SdlRenderer::drawText(Clip& clip, const Affine& m, double alpha) {
    const std::string& text = clip.text();
    if (text.empty()) return;
    const TextStyle& st = clip.textStyle();
    double scale = m.scaleY();
    if (scale <= 1e-6) return;
    int px = std::max(4, static_cast<int>(std::lround(st.size * scale)));
    int outline = st.outline > 0 ? std::max(1, static_cast<int>(std::lround(st.outline * scale))) : 0;
    std::ostringstream key;
    key << text << '|' << px << '|' << st.bold << '|' << st.color << '|' << outline << '|' << st.outlineColor;
    auto it = m_text.find(key.str());
    if (it == m_text.end()) {
        Texture t;
        TTF_Font* f = font(st.bold, px, 0);
        if (f) {
            SDL_Color fg{Uint8(st.color >> 16), Uint8(st.color >> 8), Uint8(st.color), 255};
            SDL_Surface* body = TTF_RenderUTF8_Blended(f, text.c_str(), fg);
            SDL_Surface* out = body;
            if (body && outline > 0) {
                TTF_Font* of = font(st.bold, px, outline);
                SDL_Color oc{Uint8(st.outlineColor >> 16), Uint8(st.outlineColor >> 8), Uint8(st.outlineColor), 255};
                SDL_Surface* back = of ? TTF_RenderUTF8_Blended(of, text.c_str(), oc) : nullptr;
                if (back) {
                    SDL_Rect at{outline, outline, body->w, body->h};
                    SDL_SetSurfaceBlendMode(body, SDL_BLENDMODE_BLEND);
                    SDL_BlitSurface(body, nullptr, back, &at);
                    SDL_FreeSurface(body);
                    out = back;
                }
            }
            if (out) {
                t.texture = SDL_CreateTextureFromSurface(m_renderer, out);
                t.w = out->w;
                t.h = out->h;
                SDL_FreeSurface(out);
            }
        }
        it = m_text.emplace(key.str(), t).first;
    }
    Texture& t = it->second;
    t.lastUsed = m_draws;
    if (!t.texture) return;
    // Place the text in its own coordinates, then map its centre to the device.
    double w = t.w / scale, h = t.h / scale;
    double x0 = 0;
    if (st.boxWidth > 0) {
        if (st.align == TextStyle::Align::Center) x0 = (st.boxWidth - w) / 2;
        if (st.align == TextStyle::Align::Right) x0 = st.boxWidth - w;
    } else {
        if (st.align == TextStyle::Align::Center) x0 = -w / 2;
        if (st.align == TextStyle::Align::Right) x0 = -w;
    }
    double y0 = st.boxHeight > 0 ? (st.boxHeight - h) / 2 : 0;
    Point c = m.apply({x0 + w / 2, y0 + h / 2});
    SDL_FRect dst{static_cast<float>(c.x - t.w / 2.0), static_cast<float>(c.y - t.h / 2.0), static_cast<float>(t.w),
                  static_cast<float>(t.h)};
    SDL_SetTextureAlphaMod(t.texture, static_cast<Uint8>(std::lround(alpha * 255)));
    SDL_RenderCopyExF(m_renderer, t.texture, nullptr, &dst, m.rotationDeg(), nullptr, SDL_FLIP_NONE);
}

}  // namespace fw
