#include "platform/sdl/SdlRenderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/display/Catalog.h"
#include "platform/sdl/ArtTiles.h"
#include "platform/sdl/PixelBlend.h"

namespace fw {

namespace {
constexpr double RASTER_STEP = 1.1;
// The text faces, found in fontDir().
constexpr const char* FONT_REGULAR = "DejaVuSans.ttf";
constexpr const char* FONT_BOLD = "DejaVuSans-Bold.ttf";
constexpr double STAGE_W = Stage::DESIGN_WIDTH;
constexpr double STAGE_H = Stage::DESIGN_HEIGHT;

// Budgets at 1280 x 720; they grow with the output's area, as the pictures drawn do.
constexpr double BUDGET_AREA = 1280.0 * 720.0;
constexpr std::size_t MB = 1u << 20;
constexpr std::size_t ART_BUDGET = 16 * MB;
constexpr std::size_t ART_BUDGET_LEAST = 8 * MB;
constexpr std::size_t TEXT_BUDGET = 8 * MB;
constexpr std::size_t TEXT_BUDGET_LEAST = 2 * MB;
constexpr std::size_t PICTURE_BUDGET = 24 * MB;  // downloaded pictures are not drawn to the output's scale
constexpr std::size_t LAYERS_KEPT = 3;           // images the size of the output
constexpr std::size_t FONTS_KEPT = 24;           // open faces (one per size and outline)
constexpr std::size_t WHOLE_PICTURES_KEPT = 2;   // turned pictures larger than a tile, in output-sized images
constexpr std::size_t TURNED_BUDGET = 4 * MB;
constexpr std::size_t TURNED_BUDGET_LEAST = 2 * MB;

// Art of one tile at least half see-through (its steady alpha baked into its tiles: the ghost)
// is turned in whole steps of TURN_STEP degrees, each step turned once by the CPU and then
// copied upright: half a step out does not show through it, while SDL's software renderer turns
// a picture into a new surface on every draw, its costliest copy. Upright or turned, it is then
// copied in pieces, its solid parts at a steady transparency. Preparing looks ahead as far as the
// picture turned over the last tick, and at most this many steps.
constexpr Uint8 STEPPED_TURN_ALPHA = 128;
constexpr double TURN_STEP = 1.0;
constexpr int TURN_LOOKAHEAD_STEPS = 6;

// Prefetching looks this far around the view (a share of the output's longer side), and
// further ahead of the way the view moves: as far as it moves in this many ticks.
constexpr double PREFETCH_MARGIN = 0.25;
constexpr double LOOKAHEAD_TICKS = 30;
// A draw that spent this long rasterising (a race start, a new screen) is a stall anyway: it
// goes on preparing the art around the view for as long again, up to the second figure, so that
// the frames after it need not rasterise one by one while the camera settles.
constexpr double LOADING_MS = 50;
constexpr double LOADING_EXTRA_MS = 250;

double lerp(double a, double b, double t) { return a + (b - a) * t; }

double lerpAngle(double a, double b, double t) {
    double d = std::fmod(b - a, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return a + d * t;
}

// Art whose size is changing is rasterised at scales rounded up to steps of 10%, so a clip that
// grows or shrinks over a few ticks reuses its pictures.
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

std::string pointerKey(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// Textures in the output's own channel order are copied without converting each pixel. A window
// says its order; offscreen drawing (shots, benchmarks) is onto RGBA32 surfaces.
/// What names one picture of a clip's art at one scale and baked transparency in the caches:
/// looked up for pictures on every draw, so put together without a stream, each number as the
/// hexadecimal of its bits (exact, and quick to write).
std::string artKey(const Clip& clip, double k, Uint8 baked) {
    const Rect& box = clip.artRect();
    std::string key = clip.artSource();
    key.reserve(key.size() + 96);
    char number[24];
    for (const auto& [value, mark] : {std::pair{box.x, '|'}, {box.y, ','}, {box.width, ','}, {box.height, ','}, {k, '@'}}) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        key += mark;
        key.append(number, std::to_chars(number, number + sizeof number, bits, 16).ptr);
    }
    key += '%';
    key += std::to_string(static_cast<int>(baked));
    return key;
}

Uint32 textureFormatFor(SDL_Renderer* renderer, bool& software) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    Uint32 want = SDL_PIXELFORMAT_RGBA32;
    if (SDL_Window* window = SDL_RenderGetWindow(renderer)) {
        switch (SDL_GetWindowPixelFormat(window)) {
            case SDL_PIXELFORMAT_RGB888:
            case SDL_PIXELFORMAT_ARGB8888: want = SDL_PIXELFORMAT_ARGB8888; break;
            case SDL_PIXELFORMAT_BGR888:
            case SDL_PIXELFORMAT_ABGR8888: want = SDL_PIXELFORMAT_ABGR8888; break;
            default: want = SDL_PIXELFORMAT_ARGB8888; break;
        }
    }
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == want) return want;
    return SDL_PIXELFORMAT_ARGB8888;
}

bool notTurned(const Affine& m) {
    const double tiny = 1e-12 * (std::fabs(m.a) + std::fabs(m.d));
    return std::fabs(m.b) <= tiny && std::fabs(m.c) <= tiny && m.a > 0 && m.d > 0;
}

bool meets(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

int floorPixel(double v) { return static_cast<int>(std::floor(v + 1e-6)); }

bool mirrored(const Affine& m) { return (m.a * m.d - m.b * m.c) < 0; }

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

/// The angle SDL's turning copy takes for `m` (of a mirrored one, after its horizontal flip).
double copyAngle(const Affine& m) {
    return (mirrored(m) ? std::atan2(-m.b, -m.a) : std::atan2(m.b, m.a)) * 180.0 / M_PI;
}
}  // namespace

void SdlRenderer::Font::release() {
    if (font) TTF_CloseFont(font);
    font = nullptr;
}

struct SdlRenderer::PrefetchCandidate {
    const Clip* clip;
    double k;
    int tx, ty;
    Uint8 alpha;     ///< baked into the tile
    bool ready;
    SDL_Rect focus;  ///< the part of the tile nearest the view, in tile pixels
    double gap;      ///< device pixels between the tile and the view, halved ahead of the motion
};

std::filesystem::path SdlRenderer::fontDir() {
    if (const char* env = std::getenv("FROSTWHEEL_FONTS"); env && *env) return env;
    return FROSTWHEEL_FONT_DIR;
}

std::filesystem::path SdlRenderer::fontFile(bool bold) { return fontDir() / (bold ? FONT_BOLD : FONT_REGULAR); }

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::filesystem::path assetsDir)
    : m_renderer(renderer), m_assetsDir(std::move(assetsDir)), m_regularFace(fontFile(false)),
      m_boldFace(fontFile(true)), m_textureFormat(textureFormatFor(renderer, m_software)),
      m_fonts(FONTS_KEPT) {
    if (!TTF_WasInit() && TTF_Init() != 0)
        throw std::runtime_error(std::string("cannot start the text renderer: ") + TTF_GetError());
    checkFace(m_regularFace);
    checkFace(m_boldFace);
    m_art = std::make_unique<ArtTiles>(m_renderer, m_assetsDir, m_textureFormat, ART_BUDGET);
    Uint32 alpha = 0;
    int bits = 0;
    if (SDL_PixelFormatEnumToMasks(m_textureFormat, &bits, &m_textureMasks.red, &m_textureMasks.green,
                                   &m_textureMasks.blue, &alpha) &&
        bits == 32)
        m_textureMasks.alpha = ~(m_textureMasks.red | m_textureMasks.green | m_textureMasks.blue);
}

SdlRenderer::~SdlRenderer() = default;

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

void SdlRenderer::setBudgets(int outW, int outH) {
    if (outW == m_budgetW && outH == m_budgetH) return;
    m_budgetW = outW;
    m_budgetH = outH;
    const double share = std::max(0.0, static_cast<double>(outW) * outH / BUDGET_AREA);
    m_art->setBudget(std::max(ART_BUDGET_LEAST, static_cast<std::size_t>(ART_BUDGET * share)));
    m_text.setBudget(std::max(TEXT_BUDGET_LEAST, static_cast<std::size_t>(TEXT_BUDGET * share)));
    m_pictures.setBudget(PICTURE_BUDGET);
    m_layers.setBudget(LAYERS_KEPT * static_cast<std::size_t>(std::max(outW, 1)) * std::max(outH, 1) * 4);
    m_wholePictures.setBudget(WHOLE_PICTURES_KEPT * static_cast<std::size_t>(std::max(outW, 1)) * std::max(outH, 1) * 4);
    m_turnedCopies.setBudget(std::max(TURNED_BUDGET_LEAST, static_cast<std::size_t>(TURNED_BUDGET * share)));
}

// Textures of pictures and layers that no one holds any more go at once: the clip or the
// download they showed is gone.
void SdlRenderer::dropExpired() {
    m_pictures.eraseIf([](const std::string&, const PictureTexture& p) { return p.picture.expired(); });
    m_layers.eraseIf([](const std::string&, const CachedLayer& l) { return l.clip.expired(); });
}

SdlRenderer::CacheUse SdlRenderer::cacheUse() const {
    CacheUse u;
    u.art = {m_art->bytes(), m_art->budget(), m_art->peak()};
    u.text = {m_text.bytes(), m_text.budget(), m_text.peak()};
    u.layers = {m_layers.bytes(), m_layers.budget(), m_layers.peak()};
    u.pictures = {m_pictures.bytes(), m_pictures.budget(), m_pictures.peak()};
    u.wholePictures = {m_wholePictures.bytes(), m_wholePictures.budget(), m_wholePictures.peak()};
    u.turnedCopies = {m_turnedCopies.bytes(), m_turnedCopies.budget(), m_turnedCopies.peak()};
    u.svgSources = m_art->sourceBytes();
    u.fonts = m_fonts.size();
    u.cellsRasterised = m_art->cellsRasterised();
    return u;
}

void SdlRenderer::resetCachePeaks() {
    m_art->resetPeak();
    m_text.resetPeak();
    m_layers.resetPeak();
    m_pictures.resetPeak();
    m_wholePictures.resetPeak();
    m_turnedCopies.resetPeak();
}

void SdlRenderer::draw(Stage& stage, int outW, int outH, double blend) {
    ++m_draws;
    setBudgets(outW, outH);
    dropExpired();
    SDL_SetRenderDrawColor(m_renderer, 0x0e, 0x23, 0x40, 255);
    SDL_RenderClear(m_renderer);
    double s, ox, oy;
    stageFit(outW, outH, s, ox, oy);
    Affine toDevice{s, 0, 0, s, ox, oy};
    const double rasterBefore = m_art->rasterMs();
    setRegion({{0, 0, outW, outH}, false});
    drawClip(stage.root(), Placement{toDevice, toDevice, 1.0, true}, blend, outW, outH);
    const double rastered = m_art->rasterMs() - rasterBefore;
    // Screens narrower than 4:3 show bars above and below the stage.
    if (oy > 0.5) {
        SDL_SetRenderDrawColor(m_renderer, 0x06, 0x10, 0x20, 255);
        SDL_Rect top{0, 0, outW, static_cast<int>(std::floor(oy))};
        SDL_Rect bottom{0, static_cast<int>(std::ceil(oy + STAGE_H * s)), outW, outH};
        SDL_RenderFillRect(m_renderer, &top);
        SDL_RenderFillRect(m_renderer, &bottom);
    }
    // (The first draw of a renderer, a screenshot or the splash, has no frames after it to spare.)
    if (rastered >= LOADING_MS && m_draws > 1) prefetch(stage, outW, outH, std::min(rastered, LOADING_EXTRA_MS));
    // What this draw showed stays, and so does what the last prefetch prepared.
    m_art->trim(m_draws - 1);
    m_text.evict(m_draws);
    m_pictures.evict(m_draws);
    m_layers.evict(m_draws);
    m_wholePictures.evict(m_draws);
    m_turnedCopies.evict(m_draws);
    m_fonts.evict(m_draws);
}

bool SdlRenderer::place(Clip& clip, const Placement& parent, double blend, Placement& out) const {
    if (!clip.isShown()) return false;
    const ClipPose& a = clip.previousPose();
    const ClipPose& b = clip.pose();
    Affine local = Affine::fromParts(lerp(a.x, b.x, blend), lerp(a.y, b.y, blend),
                                     lerpAngle(a.rotation, b.rotation, blend), lerp(a.scaleX, b.scaleX, blend),
                                     lerp(a.scaleY, b.scaleY, blend));
    out.m = parent.m * local;
    out.previous = parent.previous * Affine::fromParts(a.x, a.y, a.rotation, a.scaleX, a.scaleY);
    if (clip.pressed()) {
        // Pressed buttons sink a little around their centre.
        Rect r = clip.localBounds();
        double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
        Affine sink{0.94, 0, 0, 0.94, cx * 0.06, cy * 0.06};
        out.m = out.m * sink;
        out.previous = out.previous * sink;
    }
    out.alpha = parent.alpha * std::clamp(lerp(a.alpha, b.alpha, blend), 0.0, 1.0);
    out.steadyScale = parent.steadyScale && a.scaleX == b.scaleX && a.scaleY == b.scaleY;
    out.steadyAlpha = parent.steadyAlpha && a.alpha == b.alpha;
    return out.alpha > 0.001;
}

void SdlRenderer::drawClip(Clip& clip, const Placement& parent, double blend, int outW, int outH) {
    Placement p;
    if (!place(clip, parent, blend, p)) return;
    const Region outer = m_region;
    // A clip whose rectangle leaves nothing of the output draws nothing at all.
    if (clip.clipRect() && !narrowRegion(p.m.mapRect(*clip.clipRect()))) return;
    const bool cached = clip.cacheAsBitmap() && !m_drawingLayer && drawCachedLayer(clip, p, blend, outW, outH);
    if (!cached) {
        if (clip.kind() == Clip::Kind::Art) drawArt(clip, p);
        if (clip.kind() == Clip::Kind::Text) drawText(clip, p.m, p.alpha);
        if (clip.kind() == Clip::Kind::Picture) drawPicture(clip, p.m, p.alpha);
        for (auto& ch : clip.children()) drawClip(*ch, p, blend, outW, outH);
    }
    if (clip.clipRect()) setRegion(outer);
}

bool SdlRenderer::narrowRegion(const Rect& onDevice) {
    // A pixel is inside when its centre is.
    auto edge = [](double v) { return static_cast<int>(std::clamp(std::floor(v + 0.5), -1e9, 1e9)); };
    const int x0 = edge(onDevice.x), y0 = edge(onDevice.y);
    const SDL_Rect want{x0, y0, edge(onDevice.x + onDevice.width) - x0, edge(onDevice.y + onDevice.height) - y0};
    SDL_Rect within;
    if (!SDL_IntersectRect(&want, &m_region.rect, &within)) return false;
    setRegion({within, true});
    return true;
}

void SdlRenderer::setRegion(const Region& region) {
    m_region = region;
    SDL_RenderSetClipRect(m_renderer, region.clipped ? &region.rect : nullptr);
}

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
    const ArtTiles::Grid grid = ArtTiles::grid(box, plan.k);
    Uint8 alpha = static_cast<Uint8>(std::lround(p.alpha * 255));
    // A steady transparency goes into the tiles' pixels: SDL's copy with alpha modulation is
    // several times slower than its plain blending one.
    Uint8 baked = 255;
    if (p.steadyAlpha && alpha < 255) std::swap(baked, alpha);
    if (plan.aligned) {
        // Upright, once its tile is done, it is copied in pieces like turned see-through art.
        const ArtTiles::Id whole{clip.artSource(), box, plan.k, 0, 0, baked};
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
                m_art->drawAligned({clip.artSource(), box, plan.k, tx, ty, baked}, x, y, need, alpha, m_draws);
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
            const ArtTiles::Finished* f = m_art->finished({clip.artSource(), box, plan.k, tx, ty, baked}, m_draws);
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
                const ArtTiles::Finished* f = m_art->finished({clip.artSource(), box, plan.k, tx, ty, baked}, m_draws);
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

void SdlRenderer::prefetch(Stage& stage, int outW, int outH, double budgetMs) {
    if (budgetMs <= 0) return;
    const double perMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
    const Uint64 deadline = SDL_GetPerformanceCounter() + static_cast<Uint64>(budgetMs * perMs);
    setBudgets(outW, outH);
    double s, ox, oy;
    stageFit(outW, outH, s, ox, oy);
    Affine toDevice{s, 0, 0, s, ox, oy};
    std::vector<PrefetchCandidate> wanted;
    std::vector<TurnCandidate> turns;
    collect(stage.root(), Placement{toDevice, toDevice, 1.0, true}, outW, outH, wanted, turns);
    // The steps see-through turned art reaches next: the very next draw wants them.
    for (const TurnCandidate& t : turns) {
        if (SDL_GetPerformanceCounter() >= deadline) break;
        const ArtTiles::Id id{t.clip->artSource(), t.clip->artRect(), t.k, 0, 0, t.alpha};
        if (!m_art->isReady(id)) continue;
        if (const ArtTiles::Finished* f = m_art->finished(id, m_draws))
            turnedCopy(*t.clip, t.k, t.alpha, *f, t.step, true);
    }
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const PrefetchCandidate& a, const PrefetchCandidate& b) { return a.gap < b.gap; });
    // Nearest first: each tile ready is marked used as its turn comes, so room for a nearer one
    // may be made by dropping a farther one, never the other way round.
    for (const PrefetchCandidate& c : wanted) {
        const ArtTiles::Id id{c.clip->artSource(), c.clip->artRect(), c.k, c.tx, c.ty, c.alpha};
        if (c.ready) m_art->ready(id, m_draws);
        else if (SDL_GetPerformanceCounter() < deadline) m_art->prepare(id, c.focus, deadline, m_draws, m_draws);
    }
}

// Finds the art tiles in and around the view that the next draws may need, as the next draw will
// place them (the newest poses), ready or not.
void SdlRenderer::collect(Clip& clip, const Placement& parent, int outW, int outH,
                          std::vector<PrefetchCandidate>& out, std::vector<TurnCandidate>& turns) {
    Placement p;
    if (!place(clip, parent, 1.0, p)) return;
    if (clip.cacheAsBitmap() && m_layers.peek(pointerKey(&clip))) return;  // drawn from its image
    if (clip.kind() == Clip::Kind::Art && clip.artRect().width > 0 && clip.artRect().height > 0) {
        const ArtPlan plan = planArt(clip, p);
        const Rect& box = clip.artRect();
        const Uint8 alpha = static_cast<Uint8>(std::lround(p.alpha * 255));
        const Uint8 baked = p.steadyAlpha && alpha < 255 ? alpha : 255;
        if (plan.k > 0) {
            const ArtTiles::Grid grid = ArtTiles::grid(box, plan.k);
            if (!plan.aligned && copiesInPieces(plan, grid, baked, mirrored(p.m)) && meets(p.m.mapRect(box), {0, 0, double(outW), double(outH)})) {
                // From the step on show now towards where the last tick's turn leads, a step
                // beyond at each end.
                double turn = std::fmod(copyAngle(p.m) - copyAngle(p.previous), 360.0);
                if (turn > 180) turn -= 360;
                if (turn < -180) turn += 360;
                const double now = copyAngle(p.m);
                const int from = static_cast<int>(std::lround(now / TURN_STEP));
                const int to = static_cast<int>(std::lround((now + turn) / TURN_STEP));
                const int way = to >= from ? 1 : -1;
                const int steps = std::min(std::abs(to - from), TURN_LOOKAHEAD_STEPS);
                for (int i = 0; i <= steps + 1; ++i) turns.push_back({&clip, plan.k, baked, from + way * i});
                turns.push_back({&clip, plan.k, baked, from - way});
            }
            // How far the picture moved on the device since the last tick: the view moves the
            // other way over it.
            Point now = p.m.apply({box.x, box.y}), before = p.previous.apply({box.x, box.y});
            const double vx = now.x - before.x, vy = now.y - before.y;
            const double margin = PREFETCH_MARGIN * std::max(outW, outH);
            Rect region{-margin, -margin, outW + 2 * margin, outH + 2 * margin};
            const double reachX = std::min(LOOKAHEAD_TICKS * std::fabs(vx), 1.5 * outW);
            const double reachY = std::min(LOOKAHEAD_TICKS * std::fabs(vy), 1.5 * outH);
            if (vx < 0) region.width += reachX;
            if (vx > 0) region.x -= reachX, region.width += reachX;
            if (vy < 0) region.height += reachY;
            if (vy > 0) region.y -= reachY, region.height += reachY;
            for (int ty = 0; ty < grid.rows; ++ty) {
                for (int tx = 0; tx < grid.cols; ++tx) {
                    SDL_Rect t = grid.tile(tx, ty);
                    Rect onDevice = plan.aligned
                                        ? Rect{double(plan.x + t.x), double(plan.y + t.y), double(t.w), double(t.h)}
                                        : p.m.mapRect({box.x + t.x / plan.k, box.y + t.y / plan.k, t.w / plan.k,
                                                       t.h / plan.k});
                    if (!meets(onDevice, region)) continue;
                    const bool ready = m_art->isReady({clip.artSource(), box, plan.k, tx, ty, baked});
                    const double dx = std::max({0.0, -(onDevice.x + onDevice.width), onDevice.x - outW});
                    const double dy = std::max({0.0, -(onDevice.y + onDevice.height), onDevice.y - outH});
                    double gap = std::hypot(dx, dy);
                    const bool ahead = (vx < 0 && onDevice.x >= outW) || (vx > 0 && onDevice.x + onDevice.width <= 0) ||
                                       (vy < 0 && onDevice.y >= outH) || (vy > 0 && onDevice.y + onDevice.height <= 0);
                    if (ahead) gap /= 2;
                    SDL_Rect focus{0, 0, t.w, t.h};
                    if (plan.aligned) {
                        // The view in the tile's pixels: the cells on its side come first.
                        focus = {-static_cast<int>(onDevice.x), -static_cast<int>(onDevice.y), outW, outH};
                    }
                    out.push_back({&clip, plan.k, tx, ty, baked, ready, focus, gap});
                }
            }
        }
    }
    for (auto& ch : clip.children()) collect(*ch, p, outW, outH, out, turns);
}

::_TTF_Font* SdlRenderer::font(bool bold, int px, int outline) {
    std::string key = std::string(bold ? "b" : "r") + std::to_string(px) + "o" + std::to_string(outline);
    if (Font* f = m_fonts.find(key, m_draws)) return f->font;
    Font f;
    f.font = TTF_OpenFont((bold ? m_boldFace : m_regularFace).c_str(), px);
    if (f.font && outline > 0) TTF_SetFontOutline(f.font, outline);
    return m_fonts.insert(key, std::move(f), m_draws).font;
}

SDL_Surface* SdlRenderer::inTextureOrder(SDL_Surface* surface) const {
    if (!surface || !m_software || surface->format->format == m_textureFormat) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, m_textureFormat, 0);
    if (!converted) return surface;
    SDL_FreeSurface(surface);
    return converted;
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
    Texture* cached = m_text.find(key.str(), m_draws);
    if (!cached) {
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
            out = inTextureOrder(out);
            if (out) {
                t.texture = SDL_CreateTextureFromSurface(m_renderer, out);
                t.w = out->w;
                t.h = out->h;
                SDL_FreeSurface(out);
            }
        }
        cached = &m_text.insert(key.str(), t, m_draws);
    }
    const Texture& t = *cached;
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
    SDL_SetTextureAlphaMod(t.texture, static_cast<Uint8>(std::lround(alpha * 255)));
    if (notTurned(m)) {
        // Upright text is copied 1:1 at whole pixels.
        SDL_Rect dst{floorPixel(c.x - t.w / 2.0), floorPixel(c.y - t.h / 2.0), t.w, t.h};
        SDL_RenderCopy(m_renderer, t.texture, nullptr, &dst);
        return;
    }
    SDL_FRect dst{static_cast<float>(c.x - t.w / 2.0), static_cast<float>(c.y - t.h / 2.0), static_cast<float>(t.w),
                  static_cast<float>(t.h)};
    SDL_RenderCopyExF(m_renderer, t.texture, nullptr, &dst, m.rotationDeg(), nullptr, SDL_FLIP_NONE);
}

}  // namespace fw
