#include "platform/sdl/ArtTiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fw {

namespace {
constexpr std::size_t SOURCE_BUDGET = 16u << 20;  // parsed SVG pictures
// Starting a tile (its zeroed pixels, its plan) and finishing one (sorting its pieces, making its
// texture) take time too, on a desktop core about this much.
constexpr double START_MS = 1.0;
// At this rate 512 x 512 pixels come to about 0.39 ms.
constexpr double FINISH_MS_PER_PIXEL = 1.5e-6;

// The comparisons are strict, so rectangles that merely touch do not meet: x from 0 to 64 and x
// from 64 to 128 share no pixel.
bool meets(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::size_t textureBytes(SDL_Texture* t) {
    if (!t) return 0;
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    // Four bytes a pixel, the same size texture() uses when it converts.
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
}
}  // namespace

SDL_Rect ArtTiles::Grid::tile(int tx, int ty) const {
    int x = tx * side, y = ty * side;
    return {x, y, std::min(side, width - x), std::min(side, height - y)};
}

ArtTiles::Grid ArtTiles::grid(const Rect& box, double k, int side) {
    Grid g;
    g.side = side;
    // A hair below a whole pixel is that pixel: scales like 2.742857... must not grow a column.
    g.width = std::max(1, static_cast<int>(std::ceil(box.width * k - 1e-6)));
    g.height = std::max(1, static_cast<int>(std::ceil(box.height * k - 1e-6)));
    g.cols = (g.width + side - 1) / side;
    g.rows = (g.height + side - 1) / side;
    return g;
}

// Counts what the tile holds at this moment; the figure changes as cell textures are added and
// when finish() frees the surface.
std::size_t ArtTiles::Tile::bytes() const {
    std::size_t n = textureBytes(done.texture);
    if (pixels) n += static_cast<std::size_t>(pixels->pitch) * pixels->h;
    for (SDL_Texture* t : cellTextures) n += textureBytes(t);
    return n;
}

// Each pointer is cleared after its release, so a second call does nothing. It has to run before
// the renderer is destroyed, since that frees the textures as well.
void ArtTiles::Tile::release() {
    if (done.texture) SDL_DestroyTexture(done.texture);
    done.texture = nullptr;
    for (SDL_Texture*& t : cellTextures) {
        if (t) SDL_DestroyTexture(t);
        t = nullptr;
    }
    if (pixels) SDL_FreeSurface(pixels);
    pixels = nullptr;
    art.reset();
}

ArtTiles::ArtTiles(SDL_Renderer* renderer, std::filesystem::path assetsDir, Uint32 textureFormat,
                   std::size_t budget)
    : m_renderer(renderer), m_assetsDir(std::move(assetsDir)), m_format(textureFormat), m_tiles(budget),
      m_sources(SOURCE_BUDGET), m_counterPerMs(static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0),
      m_workers(RasterWorkers::threadsForThisMachine()) {}

ArtTiles::~ArtTiles() = default;

// Asked for every tile of every draw: written with to_chars, not a stream. Twelve digits, as
// "%.12g": a turned part's scale wavers in its last bits from frame to frame, and must still
// find the tile it was rasterised into.
std::string ArtTiles::key(const Id& id) {
    std::string k;
    k.reserve(id.source.size() + 96);
    k += id.source;
    char buffer[32];
    auto put = [&](char separator, double value) {
        k += separator;
        k.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 12).ptr);
    };
    auto putWhole = [&](char separator, int value) {
        k += separator;
        k.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    };
    put('|', id.box.x);
    put(',', id.box.y);
    put(',', id.box.width);
    put(',', id.box.height);
    put('@', id.k);
    putWhole('#', id.tx);
    putWhole(',', id.ty);
    putWhole('%', id.alpha);
    putWhole('/', id.side);
    return k;
}

std::shared_ptr<const SvgArt> ArtTiles::source(const std::string& name) {
    // Counts the calls and serves as this cache's own clock, apart from the stamps used for tiles.
    ++m_sourceUses;
    if (Source* s = m_sources.find(name, m_sourceUses)) return s->art;
    std::ifstream in(m_assetsDir / name, std::ios::binary);
    // A file that cannot be opened leaves the text empty; obtain() tests usable() before it draws
    // from the picture.
    std::stringstream text;
    text << in.rdbuf();
    Source s;
    s.art = std::make_shared<const SvgArt>(text.str());
    s.size = s.art->bytes() + text.str().size();
    // Taken before the move below. This shared pointer keeps the picture alive for the caller even
    // if evict() drops the cache entry.
    auto art = s.art;
    m_sources.insert(name, std::move(s), m_sourceUses);
    m_sources.evict(m_sourceUses);
    return art;
}

ArtTiles::Tile* ArtTiles::obtain(const Id& id, long stamp, const std::string& k, long keepFrom) {
    if (Tile* t = m_tiles.find(k, stamp)) return t;
    Tile t;
    Grid g = grid(id.box, id.k, id.side);
    if (id.tx < 0 || id.ty < 0 || id.tx >= g.cols || id.ty >= g.rows) return nullptr;
    SDL_Rect px = g.tile(id.tx, id.ty);
    m_tiles.evict(keepFrom, static_cast<std::size_t>(px.w) * px.h * 4);
    t.w = px.w;
    t.h = px.h;
    t.alpha = id.alpha;
    t.art = source(id.source);
    if (!t.art->usable()) {
        // An unreadable picture draws as nothing.
        t.art.reset();
        t.complete = true;
        return &m_tiles.insert(k, std::move(t), stamp);
    }
    t.view = {id.box.x + px.x / id.k, id.box.y + px.y / id.k, px.w / id.k, px.h / id.k};
    t.pixels = SDL_CreateRGBSurfaceWithFormat(0, t.w, t.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!t.pixels) return nullptr;
    t.cells = t.art->plan(t.view, t.w, t.h, CELL_MS);
    const double kx = t.view.width / t.w, ky = t.view.height / t.h;
    for (const SDL_Rect& c : t.cells)
        t.cellMs.push_back(t.art->estimateMs({t.view.x + c.x * kx, t.view.y + c.y * ky, c.w * kx, c.h * ky}, c.w, c.h));
    t.cellDone.assign(t.cells.size(), WAITING);
    t.cellClear.assign(t.cells.size(), 0);
    t.cellTextures.assign(t.cells.size(), nullptr);
    t.left = t.cells.size();
    t.minX = t.w;
    t.minY = t.h;
    Tile& added = m_tiles.insert(k, std::move(t), stamp);
    if (added.left == 0) finish(added);
    return &added;
}

Rect ArtTiles::cellView(const Tile& t, std::size_t i) {
    const SDL_Rect& c = t.cells[i];
    const double kx = t.view.width / t.w, ky = t.view.height / t.h;
    return {t.view.x + c.x * kx, t.view.y + c.y * ky, c.w * kx, c.h * ky};
}

void ArtTiles::rasterise(Tile& t, std::size_t i) {
    const Uint64 start = SDL_GetPerformanceCounter();
    const SDL_Rect& c = t.cells[i];
    take(t, i, copyIn(t, i, t.art->rasterise(cellView(t, i), c.w, c.h)));
    m_rasterMs += static_cast<double>(SDL_GetPerformanceCounter() - start) / m_counterPerMs;
}

ArtTiles::CellPixels ArtTiles::copyIn(Tile& t, std::size_t i, SDL_Surface* part) {
    CellPixels seen;
    if (!part) return seen;
    const SDL_Rect& c = t.cells[i];
    // Copy the cell into the tile, noting where its visible pixels lie. Only the cell's own
    // pixels are written, so cells of one tile may be copied in at once.
    const Uint32 amask = t.pixels->format->Amask;
    const int ashift = t.pixels->format->Ashift;
    for (int y = 0; y < c.h; ++y) {
        const Uint32* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(part->pixels) + y * part->pitch);
        Uint32* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(t.pixels->pixels) + (c.y + y) * t.pixels->pitch) + c.x;
        std::memcpy(to, from, static_cast<std::size_t>(c.w) * 4);
        // A steady transparency is multiplied in as SDL's alpha modulation would.
        if (t.alpha != 255) {
            for (int x = 0; x < c.w; ++x) {
                const Uint32 a = ((to[x] & amask) >> ashift) * t.alpha / 255;
                to[x] = (to[x] & ~amask) | (a << ashift);
            }
        }
        Uint32 any = 0;
        for (int x = 0; x < c.w; ++x) any |= to[x];
        if ((any & amask) == 0) continue;
        int first = 0, last = c.w - 1;
        while ((to[first] & amask) == 0) ++first;
        while ((to[last] & amask) == 0) --last;
        seen.clear = false;
        seen.minX = std::min(seen.minX, c.x + first);
        seen.maxX = std::max(seen.maxX, c.x + last);
        seen.minY = std::min(seen.minY, c.y + y);
        seen.maxY = std::max(seen.maxY, c.y + y);
    }
    SDL_FreeSurface(part);
    return seen;
}

void ArtTiles::take(Tile& t, std::size_t i, const CellPixels& seen) {
    ++m_cellsRasterised;
    if (!seen.clear) {
        t.minX = std::min(t.minX, seen.minX);
        t.maxX = std::max(t.maxX, seen.maxX);
        t.minY = std::min(t.minY, seen.minY);
        t.maxY = std::max(t.maxY, seen.maxY);
    }
    t.cellDone[i] = DONE;
    t.cellClear[i] = seen.clear ? 1 : 0;
    --t.left;
    if (t.left == 0) finish(t);
}

void ArtTiles::beginBatch() {
    m_batching = true;
    m_batchMs = 0;
    m_queued.clear();
}

void ArtTiles::endBatch() {
    m_batching = false;
    if (m_queued.empty()) return;
    const Uint64 start = SDL_GetPerformanceCounter();
    // The tiles were all used in this batch, so none of them has been dropped since.
    struct Job {
        Tile* tile;
        std::string key;
        std::size_t cell;
        CellPixels seen;
    };
    std::vector<Job> jobs;
    jobs.reserve(m_queued.size());
    for (auto& [k, cell] : m_queued)
        if (Tile* t = m_tiles.peek(k)) jobs.push_back({t, k, cell, {}});
    m_queued.clear();
    // Each cell goes into its tile as soon as it is made, so a batch holds no more than a cell
    // for each thread besides the tiles.
    m_workers.run(jobs.size(), [&jobs](std::size_t i) {
        Tile& t = *jobs[i].tile;
        const SDL_Rect& c = t.cells[jobs[i].cell];
        jobs[i].seen = copyIn(t, jobs[i].cell, t.art->rasterise(cellView(t, jobs[i].cell), c.w, c.h));
    });
    for (Job& j : jobs) {
        take(*j.tile, j.cell, j.seen);
        m_tiles.recount(j.key);
    }
    m_rasterMs += static_cast<double>(SDL_GetPerformanceCounter() - start) / m_counterPerMs;
}

SDL_Texture* ArtTiles::texture(const SDL_Surface* pixels, const SDL_Rect& part) const {
    SDL_Texture* t = SDL_CreateTexture(m_renderer, m_format, SDL_TEXTUREACCESS_STATIC, part.w, part.h);
    if (!t) return nullptr;
    // The surface must be RGBA32, at four bytes a pixel.
    const Uint8* from = static_cast<const Uint8*>(pixels->pixels) + part.y * pixels->pitch + part.x * 4;
    if (m_format == SDL_PIXELFORMAT_RGBA32) {
        // Passing the whole surface's pitch lets SDL step over the pixels to either side of part.
        SDL_UpdateTexture(t, nullptr, from, pixels->pitch);
    } else {
        // Other formats go through a tightly packed copy, whose size and pitch require m_format to
        // take four bytes a pixel too.
        std::vector<Uint8> converted(static_cast<std::size_t>(part.w) * part.h * 4);
        SDL_ConvertPixels(part.w, part.h, SDL_PIXELFORMAT_RGBA32, from, pixels->pitch, m_format, converted.data(),
                          part.w * 4);
        SDL_UpdateTexture(t, nullptr, converted.data(), part.w * 4);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

// A finished tile keeps only the rectangle of its visible pixels, split into pieces that are
// wholly opaque or not (blocks of 64 x 16 pixels, joined where they line up): the clear sky above
// a level's ground then costs neither memory nor drawing, and solid ground is copied without
// blending.
void ArtTiles::finish(Tile& t) {
    t.complete = true;
    for (SDL_Texture*& c : t.cellTextures) {
        if (c) SDL_DestroyTexture(c);
        c = nullptr;
    }
    if (t.pixels && t.maxX >= t.minX && t.maxY >= t.minY) {
        constexpr int BLOCK_W = 64, BLOCK_H = 16;
        enum Kind { CLEAR, OPAQUE, MIXED };
        const Uint32 amask = t.pixels->format->Amask;
        std::vector<Piece>& pieces = t.done.pieces;
        std::vector<std::size_t> open;  // pieces that reach the previous band's bottom
        for (int y0 = 0; y0 < t.h; y0 += BLOCK_H) {
            const int h = std::min(BLOCK_H, t.h - y0);
            // This band's runs of blocks of one kind.
            std::vector<std::pair<SDL_Rect, Kind>> runs;
            for (int x0 = 0; x0 < t.w; x0 += BLOCK_W) {
                const int w = std::min(BLOCK_W, t.w - x0);
                // ANDing finds an alpha bit missing from some pixel, ORing one present in some
                // pixel. Alphas 255 and 128 give all = 128 and any = 255, so the block is MIXED.
                Uint32 all = ~Uint32(0), any = 0;
                for (int y = y0; y < y0 + h; ++y) {
                    const Uint32* row =
                        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(t.pixels->pixels) + y * t.pixels->pitch) + x0;
                    for (int x = 0; x < w; ++x) {
                        all &= row[x];
                        any |= row[x];
                    }
                }
                const bool opaque = (all & amask) == amask, clear = (any & amask) == 0;
                const Kind kind = clear ? CLEAR : opaque ? OPAQUE : MIXED;
                // Neighbours of one kind join: blocks that are opaque, opaque and clear give a run
                // 128 pixels wide and one 64 wide.
                if (!runs.empty() && runs.back().second == kind && runs.back().first.x + runs.back().first.w == x0)
                    runs.back().first.w += w;
                else
                    runs.push_back({SDL_Rect{x0, y0, w, h}, kind});
            }
            std::vector<std::size_t> next;
            for (const auto& run : runs) {
                // Named copies, not a structured binding: older compilers cannot capture those.
                const SDL_Rect& r = run.first;
                const Kind kind = run.second;
                if (kind == CLEAR) continue;
                // A run extends a piece of the band above only if kind, left edge and width all
                // match; otherwise it starts a piece of its own.
                auto same = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
                    const Piece& p = pieces[i];
                    return p.opaque == (kind == OPAQUE) && p.rect.x == r.x && p.rect.w == r.w;
                });
                if (same != open.end()) {
                    pieces[*same].rect.h += h;
                    next.push_back(*same);
                    open.erase(same);
                } else {
                    pieces.push_back({r, kind == OPAQUE});
                    next.push_back(pieces.size() - 1);
                }
            }
            // Pieces that were not extended in this band drop out here, so none can grow across a
            // gap.
            open = std::move(next);
        }
        SDL_Rect part{t.minX, t.minY, t.maxX - t.minX + 1, t.maxY - t.minY + 1};
        // Blocks reach past the visible pixels, so pieces are cut to the cropped texture: if the
        // first visible column is 10, a piece from 0 to 63 becomes 10 to 63. Otherwise
        // drawAligned() would read outside the texture.
        for (Piece& p : pieces) SDL_IntersectRect(&p.rect, &part, &p.rect);
        t.done.texture = texture(t.pixels, part);
        t.done.inTile = part;
    }
    if (t.pixels) SDL_FreeSurface(t.pixels);
    t.pixels = nullptr;
    t.art.reset();
    t.cells.clear();
    t.cellMs.clear();
    t.cellDone.clear();
    t.cellClear.clear();
    t.cellTextures.clear();
}

// x and y place the tile's corner on the target, while need is in the tile's own pixels. This
// alpha applies at copy time, on top of id.alpha, which is already in the pixels.
void ArtTiles::drawAligned(const Id& id, int x, int y, const SDL_Rect& need, Uint8 alpha, long stamp) {
    const std::string k = key(id);
    // What the previous draw and its prefetch used stays.
    Tile* t = obtain(id, stamp, k, stamp - 1);
    if (!t) return;
    if (!t->complete) {
        // Cells in need are rasterised whatever they cost, so the shown part has no holes; the
        // others are left for later calls.
        for (std::size_t i = 0; i < t->cells.size() && !t->complete; ++i)
            if (!t->cellDone[i] && meets(t->cells[i], need)) rasterise(*t, i);
        if (!t->complete) {
            // Drawn cell by cell until the tile is done.
            for (std::size_t i = 0; i < t->cells.size(); ++i) {
                const SDL_Rect& c = t->cells[i];
                if (!t->cellDone[i] || t->cellClear[i] || !meets(c, need)) continue;
                // Made once and kept until finish() destroys it, so repeated draws of an
                // unfinished tile do not upload the cell again.
                if (!t->cellTextures[i]) t->cellTextures[i] = texture(t->pixels, c);
                if (!t->cellTextures[i]) continue;
                SDL_SetTextureAlphaMod(t->cellTextures[i], alpha);
                SDL_Rect dst{x + c.x, y + c.y, c.w, c.h};
                SDL_RenderCopy(m_renderer, t->cellTextures[i], nullptr, &dst);
            }
            m_tiles.recount(k);
            return;
        }
        m_tiles.recount(k);
    }
    const Finished& f = t->done;
    if (!f.texture) return;
    SDL_SetTextureAlphaMod(f.texture, alpha);
    // Each piece is its own copy; SDL takes the blend mode with each.
    for (const Piece& piece : f.pieces) {
        SDL_Rect shown;
        if (!SDL_IntersectRect(&piece.rect, &need, &shown)) continue;
        // Solid pieces skip blending only at full alpha; at 128 even they must mix with what lies
        // behind.
        SDL_SetTextureBlendMode(f.texture, piece.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        // The texture starts at the crop's corner: if inTile begins at 10, 20, the tile pixel 74,
        // 36 is read from 64, 16.
        SDL_Rect src{shown.x - f.inTile.x, shown.y - f.inTile.y, shown.w, shown.h};
        SDL_Rect dst{x + shown.x, y + shown.y, shown.w, shown.h};
        SDL_RenderCopy(m_renderer, f.texture, &src, &dst);
    }
}

// Completes the tile without regard to time. The result points into the cached tile, so use it
// before a call that may evict it; its texture is null when nothing is visible.
const ArtTiles::Finished* ArtTiles::finished(const Id& id, long stamp) {
    const std::string k = key(id);
    Tile* t = obtain(id, stamp, k, stamp - 1);
    if (!t) return nullptr;
    if (!t->complete) {
        for (std::size_t i = 0; i < t->cells.size() && !t->complete; ++i)
            if (!t->cellDone[i]) rasterise(*t, i);
        m_tiles.recount(k);
    }
    return &t->done;
}

bool ArtTiles::ready(const Id& id, long stamp) {
    Tile* t = m_tiles.find(key(id), stamp);
    return t && t->complete;
}

// Unlike ready(), this passes no stamp to the cache. Neither of them starts a tile.
bool ArtTiles::isReady(const Id& id) {
    Tile* t = m_tiles.peek(key(id));
    return t && t->complete;
}

bool ArtTiles::prepare(const Id& id, const SDL_Rect& focus, Uint64 deadline, long stamp, long keepFrom) {
    const std::string k = key(id);
    Tile* t = m_tiles.find(k, stamp);
    if (t && t->complete) return true;
    // In a batch the cells queued so far are shared out between the lanes that will make them.
    auto fits = [&](double ms) {
        const double ahead = m_batching ? (m_batchMs + ms) / m_workers.lanes() : ms;
        return static_cast<double>(SDL_GetPerformanceCounter()) + ahead * m_counterPerMs <= static_cast<double>(deadline);
    };
    if (!t) {
        Grid g = grid(id.box, id.k, id.side);
        if (id.tx < 0 || id.ty < 0 || id.tx >= g.cols || id.ty >= g.rows) return false;
        SDL_Rect px = g.tile(id.tx, id.ty);
        // Room for the tile's pixels while it is built, and a little time to plan it.
        if (!fits(START_MS) || !m_tiles.evict(keepFrom, static_cast<std::size_t>(px.w) * px.h * 4)) return false;
        t = obtain(id, stamp, k, keepFrom);
        if (!t) return false;
    }
    // The cells nearest the focus first: those are the ones the view reaches first.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < t->cells.size(); ++i)
        if (!t->cellDone[i]) order.push_back(i);
    auto gap = [&](const SDL_Rect& c) {
        double dx = std::max({0, focus.x - (c.x + c.w), c.x - (focus.x + focus.w)});
        double dy = std::max({0, focus.y - (c.y + c.h), c.y - (focus.y + focus.h)});
        return dx * dx + dy * dy;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return gap(t->cells[a]) < gap(t->cells[b]); });
    for (std::size_t i : order) {
        if (t->complete) break;
        const double finishing = t->left == 1 ? FINISH_MS_PER_PIXEL * t->w * t->h : 0;
        if (!fits(t->cellMs[i] + finishing)) break;
        if (m_batching) {
            // Made with the rest of the batch when it ends; until then no one draws.
            t->cellDone[i] = QUEUED;
            m_batchMs += t->cellMs[i];
            m_queued.push_back({k, i});
        } else {
            rasterise(*t, i);
        }
    }
    m_tiles.recount(k);
    return t->complete;
}

}  // namespace fw
