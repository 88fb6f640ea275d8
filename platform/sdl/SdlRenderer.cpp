// Construction, the walk of the display tree (placing each clip, the regions its clip rectangle
// leaves), the caches' budgets, and preparing art ahead of the view. The art itself is drawn in
// SdlRenderer_art.cpp, see-through turned copies in SdlRenderer_turned.cpp, text in
// SdlRenderer_text.cpp.

#include "platform/sdl/SdlRenderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sdl/ArtTiles.h"
#include "platform/sdl/SdlRendererParts.h"

namespace fw {

using namespace rendering;

namespace {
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

// Textures in the output's own channel order are copied without converting each pixel. A window
// says its order; offscreen drawing (shots, benchmarks) is onto RGBA32 surfaces.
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
}  // namespace

struct SdlRenderer::PrefetchCandidate {
    const Clip* clip;
    double k;
    int tx, ty;
    Uint8 alpha;     ///< baked into the tile
    int side;        ///< of its grid
    bool ready;
    SDL_Rect focus;  ///< the part of the tile nearest the view, in tile pixels
    double gap;      ///< device pixels between the tile and the view, halved ahead of the motion

    ArtTiles::Id id() const { return {clip->artSource(), clip->artRect(), k, tx, ty, alpha, side}; }
};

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
    m_lastDraw = {};
    setBudgets(outW, outH);
    dropExpired();
    SDL_SetRenderDrawColor(m_renderer, 0x0e, 0x23, 0x40, 255);
    SDL_RenderClear(m_renderer);
    double s, ox, oy;
    stageFit(outW, outH, s, ox, oy);
    Affine toDevice{s, 0, 0, s, ox, oy};
    const double rasterBefore = m_art->rasterMs();
    prepareView(stage, outW, outH, toDevice, blend);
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

bool SdlRenderer::awaitsPlacement(const Clip& root) {
    if (root.visible() && !root.placed()) return true;
    if (!root.isShown()) return false;
    for (const Clip::Ptr& ch : root.children())
        if (awaitsPlacement(*ch)) return true;
    return false;
}

void SdlRenderer::drawClip(Clip& clip, const Placement& parent, double blend, int outW, int outH) {
    if (clip.visible() && !clip.placed()) m_lastDraw.awaitedPlace = true;
    Placement p;
    if (!place(clip, parent, blend, p)) return;
    const Region outer = m_region;
    // A clip whose rectangle leaves nothing of the output draws nothing at all.
    if (clip.clipRect() && !narrowRegion(p.m.mapRect(*clip.clipRect()))) return;
    const bool cached = clip.cacheAsBitmap() && !m_drawingLayer && drawCachedLayer(clip, p, blend, outW, outH);
    if (cached || clip.kind() != Clip::Kind::Container) m_lastDraw.drewSomething = true;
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
    // The cells chosen are made together at the end, on the rasterising threads.
    m_art->beginBatch();
    for (const PrefetchCandidate& c : wanted) {
        if (c.ready) m_art->ready(c.id(), m_draws);
        else if (SDL_GetPerformanceCounter() < deadline) m_art->prepare(c.id(), c.focus, deadline, m_draws, m_draws);
    }
    m_art->endBatch();
}

// Art in view that is not ready (a new screen, a race's start, what prefetching did not reach)
// is made before the walk draws it, all at once on the rasterising threads rather than tile by
// tile as the walk reaches it.
void SdlRenderer::prepareView(Stage& stage, int outW, int outH, const Affine& toDevice, double blend) {
    std::vector<PrefetchCandidate> inView;
    std::vector<TurnCandidate> turns;
    collect(stage.root(), Placement{toDevice, toDevice, 1.0, true}, outW, outH, inView, turns, blend);
    // The view's own tiles are marked first: room for the missing ones is then made from any
    // other, the last screen's included, never from these.
    for (const PrefetchCandidate& c : inView)
        if (c.ready) m_art->ready(c.id(), m_draws);
    const Uint64 noDeadline = ~Uint64{0};
    m_art->beginBatch();
    for (const PrefetchCandidate& c : inView)
        if (!c.ready) m_art->prepare(c.id(), c.focus, noDeadline, m_draws, m_draws);
    m_art->endBatch();
}

// Finds the art tiles in and around the view that the next draws may need, as the next draw will
// place them (the newest poses), ready or not; or, given the draw's blend, those in the view
// that draw shows.
void SdlRenderer::collect(Clip& clip, const Placement& parent, int outW, int outH,
                          std::vector<PrefetchCandidate>& out, std::vector<TurnCandidate>& turns,
                          std::optional<double> viewOnly) {
    Placement p;
    if (!place(clip, parent, viewOnly.value_or(1.0), p)) return;
    if (clip.cacheAsBitmap() && m_layers.peek(pointerKey(&clip))) return;  // drawn from its image
    if (clip.kind() == Clip::Kind::Art && clip.artRect().width > 0 && clip.artRect().height > 0) {
        const ArtPlan plan = planArt(clip, p);
        const Rect& box = clip.artRect();
        const Uint8 alpha = static_cast<Uint8>(std::lround(p.alpha * 255));
        const Uint8 baked = p.steadyAlpha && alpha < 255 ? alpha : 255;
        if (plan.k > 0) {
            const ArtTiles::Grid grid = ArtTiles::grid(box, plan.k, tileSide(plan));
            if (!viewOnly && !plan.aligned && copiesInPieces(plan, grid, baked, mirrored(p.m)) &&
                meets(p.m.mapRect(box), {0, 0, double(outW), double(outH)})) {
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
            const double margin = viewOnly ? 0 : PREFETCH_MARGIN * std::max(outW, outH);
            Rect region{-margin, -margin, outW + 2 * margin, outH + 2 * margin};
            const double reachX = viewOnly ? 0 : std::min(LOOKAHEAD_TICKS * std::fabs(vx), 1.5 * outW);
            const double reachY = viewOnly ? 0 : std::min(LOOKAHEAD_TICKS * std::fabs(vy), 1.5 * outH);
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
                    const bool ready = m_art->isReady({clip.artSource(), box, plan.k, tx, ty, baked, grid.side});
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
                    out.push_back({&clip, plan.k, tx, ty, baked, grid.side, ready, focus, gap});
                }
            }
        }
    }
    for (auto& ch : clip.children()) collect(*ch, p, outW, outH, out, turns, viewOnly);
}

}  // namespace fw
