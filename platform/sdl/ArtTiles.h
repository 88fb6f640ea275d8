#pragma once
// SVG art rasterised into tiles of at most 1024 x 1024 device pixels (256 x 256 for art copied
// 1:1), kept within a byte budget.
// A tile is rasterised in cells of a few milliseconds each (each from only the shapes that meet
// it), so preparing art ahead of the camera can stop within a frame's spare time, and a draw that
// reaches a tile still being built rasterises only the cells it shows.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/sdl/ByteCache.h"
#include "platform/sdl/RasterWorkers.h"
#include "platform/sdl/SvgArt.h"

namespace fw {

class ArtTiles {
public:
    /// Device pixels per tile side of art drawn turned or changing size: nearly every such
    /// picture is one tile, so no join between tiles shows when it turns.
    static constexpr int TILE = 1024;
    /// The same for art copied 1:1 (the levels, the backgrounds, the screens): the view then
    /// holds little more of a picture than it shows (7 MB of tiles at 1280 x 720, where tiles of
    /// 1024 held 32 MB).
    static constexpr int ALIGNED_TILE = 256;

    /// How a picture's viewBox `box` rasterised at `k` pixels per unit falls into tiles of
    /// `side` pixels; picture pixel (0, 0) is the box's top-left corner.
    struct Grid {
        int width = 0, height = 0;  ///< the whole picture, in pixels
        int cols = 0, rows = 0;
        int side = TILE;
        /// The tile's pixels within the picture.
        SDL_Rect tile(int tx, int ty) const;
    };
    static Grid grid(const Rect& box, double k, int side = TILE);

    /// One tile of one picture at one scale, its alpha multiplied by `alpha` / 255 (a clip's
    /// steady transparency, so drawing it needs no per-pixel modulation).
    struct Id {
        const std::string& source;
        const Rect& box;
        double k;
        int tx, ty;
        Uint8 alpha = 255;
        int side = TILE;  ///< of the grid the tile belongs to
    };

    /// A rectangle of a finished tile that is wholly opaque, or mixed; clear parts have none.
    struct Piece {
        SDL_Rect rect{0, 0, 0, 0};  ///< in tile pixels
        bool opaque = false;
    };
    /// A finished tile: its texture holds the tile's pixels within `inTile` (the rest is clear),
    /// and its pieces cover every pixel that is not; no texture when the whole tile is clear.
    struct Finished {
        SDL_Texture* texture = nullptr;
        SDL_Rect inTile{0, 0, 0, 0};
        std::vector<Piece> pieces;
    };

    /// `textureFormat` is the format textures are made in (the output's channel order, so
    /// that copying them needs no conversion).
    ArtTiles(SDL_Renderer* renderer, std::filesystem::path assetsDir, Uint32 textureFormat, std::size_t budget);
    ~ArtTiles();
    ArtTiles(const ArtTiles&) = delete;
    ArtTiles& operator=(const ArtTiles&) = delete;

    /// Draws the part `need` (in tile pixels) of a tile whose pixel (0, 0) lies at device pixel
    /// (x, y), copied 1:1, rasterising first whatever of that part is not ready.
    void drawAligned(const Id& id, int x, int y, const SDL_Rect& need, Uint8 alpha, long stamp);

    /// The tile, finished now if it was not; nullptr when it cannot be made.
    const Finished* finished(const Id& id, long stamp);

    /// True when the tile is finished (and marks it used at `stamp`).
    bool ready(const Id& id, long stamp);
    /// The same without marking it used.
    bool isReady(const Id& id);

    /// Rasterises cells of the tile, those nearest `focus` (in tile pixels) first, while the
    /// next one is expected to end before `deadline` (an SDL performance counter value); a new
    /// tile is started only if the budget has room for it besides what was used at `keepFrom`
    /// or later. True when the tile is finished.
    bool prepare(const Id& id, const SDL_Rect& focus, Uint64 deadline, long stamp, long keepFrom);

    /// Between these two, the cells `prepare` takes on are only noted, its time estimates shared
    /// out between the rasterising threads; `endBatch` makes them all at once, on those threads
    /// (tiles are not drawn meanwhile). Only `prepare` is called within a batch.
    void beginBatch();
    void endBatch();

    /// Keeps to the budget, dropping least recently used tiles but none used at `keepFrom` or later.
    void trim(long keepFrom) { m_tiles.evict(keepFrom); }

    std::size_t bytes() const { return m_tiles.bytes(); }
    std::size_t budget() const { return m_tiles.budget(); }
    std::size_t peak() const { return m_tiles.peak(); }
    /// Bytes of the tiles used at `stamp` or later (what one draw shows, with what was prepared
    /// after it).
    std::size_t bytesUsedSince(long stamp) const { return m_tiles.bytesUsedSince(stamp); }
    void resetPeak() { m_tiles.resetPeak(); }
    void setBudget(std::size_t bytes) { m_tiles.setBudget(bytes); }
    std::size_t tileCount() const { return m_tiles.size(); }
    std::size_t sourceBytes() const { return m_sources.bytes(); }
    /// Cells rasterised since the start, and the milliseconds that took.
    long cellsRasterised() const { return m_cellsRasterised; }
    double rasterMs() const { return m_rasterMs; }

    /// Milliseconds a cell is planned to take.
    static constexpr double CELL_MS = 2.0;

private:
    struct Tile {
        Finished done;
        bool complete = false;
        int w = 0, h = 0;
        // While it is being built:
        std::shared_ptr<const SvgArt> art;
        Rect view;                   ///< the tile in picture units
        SDL_Surface* pixels = nullptr;  ///< RGBA32, the cells rasterised so far
        std::vector<SDL_Rect> cells;
        std::vector<double> cellMs;  ///< each cell's expected time
        std::vector<char> cellDone;
        std::vector<char> cellClear;  ///< a done cell with no visible pixel
        std::vector<SDL_Texture*> cellTextures;  ///< for draws that meet the tile before it is done
        std::size_t left = 0;
        int minX = 0, minY = 0, maxX = -1, maxY = -1;  ///< where the visible pixels lie so far
        Uint8 alpha = 255;

        std::size_t bytes() const;
        void release();
    };
    struct Source {
        std::shared_ptr<const SvgArt> art;
        std::size_t size = 0;
        std::size_t bytes() const { return size; }
        void release() { art.reset(); }
    };

    /// A cell's state in `cellDone`: waiting, done, or noted in the batch under way.
    enum : char { WAITING = 0, DONE = 1, QUEUED = 2 };

    static std::string key(const Id& id);
    /// The cell's part of the picture, in its own units.
    static Rect cellView(const Tile& t, std::size_t i);
    /// The tile, made (not yet rasterised) if there is none; making one first drops least
    /// recently used tiles not used at `keepFrom` or later, to keep within the budget.
    Tile* obtain(const Id& id, long stamp, const std::string& key, long keepFrom);
    std::shared_ptr<const SvgArt> source(const std::string& name);
    /// Rasterises a cell now.
    void rasterise(Tile& t, std::size_t cell);
    /// Where a cell's visible pixels lie in its tile (none: `clear`).
    struct CellPixels {
        bool clear = true;
        int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    };
    /// Copies a cell's pixels (null: nothing drawn) into its tile and frees them; touches only
    /// that cell's part of the tile, so the rasterising threads call it too.
    static CellPixels copyIn(Tile& t, std::size_t cell, SDL_Surface* part);
    /// Takes note of a cell copied in; the last one finishes the tile.
    void take(Tile& t, std::size_t cell, const CellPixels& seen);
    void finish(Tile& t);
    SDL_Texture* texture(const SDL_Surface* pixels, const SDL_Rect& part) const;

    SDL_Renderer* m_renderer;
    std::filesystem::path m_assetsDir;
    Uint32 m_format;
    ByteCache<Tile> m_tiles;
    ByteCache<Source> m_sources;
    long m_cellsRasterised = 0;
    double m_rasterMs = 0;
    long m_sourceUses = 0;
    double m_counterPerMs;
    RasterWorkers m_workers;
    bool m_batching = false;
    double m_batchMs = 0;       ///< the time the cells noted in the batch are expected to take, in all
    std::vector<std::pair<std::string, std::size_t>> m_queued;  ///< tile and cell, in the order noted
};

}  // namespace fw
