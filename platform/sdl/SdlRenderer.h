#pragma once
// Draws the display tree with SDL2: SVG art rasterised at the display's real pixel scale (large
// pictures in tiles that meet edge to edge), text with SDL_ttf, clips placed between their last
// two tick poses and held to their clip rectangles.
// Art whose scale is steady is rasterised at exactly that scale and, when it is not turned,
// copied 1:1 at whole pixels; every cache is held to a byte budget that grows with the output.

#include <SDL.h>

struct _TTF_Font;

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Stage.h"
#include "platform/sdl/ArtTiles.h"
#include "platform/sdl/ByteCache.h"
#include "platform/sdl/TurnedPixels.h"

namespace fw {

class SdlRenderer {
public:
    /// Opens both text faces first, so that missing fonts stop the game at start-up like any
    /// other asset: throws AssetError naming the first face that cannot be used
    /// ("fonts: cannot open /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf: No such file or directory").
    SdlRenderer(SDL_Renderer* renderer, std::filesystem::path assetsDir);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    /// The surface a software renderer was made for (SDL_CreateSoftwareRenderer), so see-through
    /// art can be blended straight onto it; a window's software renderer finds its window's
    /// surface itself.
    void drawsOnto(SDL_Surface* surface) { m_targetSurface = surface; }

    /// Draws the stage into the renderer's whole output. `blend` in [0, 1] places moving clips
    /// between their previous and current tick poses.
    void draw(Stage& stage, int outputWidth, int outputHeight, double blend);

    /// What the last `draw` met: whether it drew anything at all (a tree with nothing shown
    /// leaves only the clear colour), and whether it left out a clip that waits for its first
    /// place (Clip::markUnplaced), so that the picture is not yet the one the game means.
    struct DrawReport {
        bool drewSomething = false;
        bool awaitedPlace = false;
    };
    const DrawReport& lastDraw() const { return m_lastDraw; }
    /// Whether a clip under `root` that would be shown waits for its first place; looks only
    /// beneath clips that are shown.
    static bool awaitsPlacement(const Clip& root);

    /// Device pixels per design unit and the stage's origin on the output (show-all scaling).
    static void stageFit(int w, int h, double& scale, double& originX, double& originY);
    /// Converts a device pixel to stage coordinates.
    static Point toStage(int w, int h, double px, double py);

    /// The folder of the text faces: $FROSTWHEEL_FONTS when set and not empty, else the folder
    /// the build was configured with (FROSTWHEEL_FONT_DIR).
    static std::filesystem::path fontDir();
    /// The regular or the bold face in fontDir().
    static std::filesystem::path fontFile(bool bold);

    /// Uses up to about `budgetMs` to prepare art in and around the view that is not ready yet,
    /// nearest first and ahead of the way the view is moving, so that scrolling into it later
    /// does not stall a frame. The work comes in pieces of about two milliseconds; one is
    /// started only if it is expected to end within the budget. Draws nothing.
    void prefetch(Stage& stage, int outputWidth, int outputHeight, double budgetMs);

    /// Bytes held and allowed, per cache. The budgets follow the output's area (those of art
    /// textures are 16 MB at 1280 x 720); what the latest draw shows is kept even beyond them.
    struct CacheFigures {
        std::size_t bytes = 0, budget = 0, peak = 0;
    };
    struct CacheUse {
        CacheFigures art, text, layers, pictures;
        CacheFigures wholePictures;  ///< turned pictures larger than a tile, each in one texture
        CacheFigures turnedCopies;   ///< see-through turned pictures turned ahead, at whole steps
        std::size_t svgSources = 0;  ///< parsed pictures kept for rasterising
        std::size_t fonts = 0;       ///< open text faces (a count)
        long cellsRasterised = 0;
    };
    CacheUse cacheUse() const;
    /// Bytes of the art tiles the latest draw showed (and, once `prefetch` has run after it,
    /// those it prepared).
    std::size_t artShownBytes() const { return m_art->bytesUsedSince(m_draws); }
    /// Milliseconds spent rasterising art since the renderer was made, draws and preparing alike.
    double rasterMs() const { return m_art->rasterMs(); }
    /// Starts the peaks of cacheUse() again from what is held now.
    void resetCachePeaks();

private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::size_t bytes() const { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4; }
        void release() {
            if (texture) SDL_DestroyTexture(texture);
            texture = nullptr;
        }
    };
    struct PictureTexture {
        Texture image;
        std::weak_ptr<const Picture> picture;  ///< a new picture at a reused address is not this one
        std::size_t bytes() const { return image.bytes(); }
        void release() { image.release(); }
    };
    struct CachedLayer {
        Texture image;
        Affine placedAt;
        std::weak_ptr<Clip> clip;  ///< a new clip at a reused address is not the cached one
        int frame = 0;
        bool opaque = false;
        std::size_t bytes() const { return image.bytes(); }
        void release() { image.release(); }
    };
    struct Font {
        ::_TTF_Font* font = nullptr;
        std::size_t bytes() const { return 1; }  ///< fonts are counted, not weighed
        void release();
    };
    /// A clip's transform on the device for this draw, and what drawing it needs to know.
    struct Placement {
        Affine m;             ///< design units to device pixels
        Affine previous;      ///< the same at the previous tick's poses
        double alpha = 1;
        bool steadyScale = true;  ///< no scale between here and the root changed since the last tick
        bool steadyAlpha = true;  ///< nor any transparency
    };
    /// How art of one clip is rasterised and drawn.
    struct ArtPlan {
        double k = 0;          ///< raster pixels per picture unit
        bool aligned = false;  ///< copied 1:1 at whole pixels
        bool exact = false;    ///< rasterised at the scale it is drawn at (turned, perhaps)
        int x = 0, y = 0;      ///< aligned: the device pixel of the picture's top-left corner
    };
    struct PrefetchCandidate;
    /// A see-through turned picture turned by the CPU at one whole step, or (at no step) the
    /// picture's upright pixels it is turned from.
    struct TurnedCopy {
        Texture image;
        Texture solid;       ///< the same pixels without alpha, for the solid pieces
        BlockPieces pieces;  ///< of the image
        PixelBlock upright;
        PixelBlock turned;   ///< the image's pixels, for blending straight onto the target
        std::vector<std::pair<int, int>> turnedSpans;  ///< each row's visible columns of `turned`
        std::size_t bytes() const {
            return image.bytes() + solid.bytes() + upright.bytes() + turned.bytes() +
                   turnedSpans.size() * sizeof(turnedSpans[0]);
        }
        void release() {
            image.release();
            solid.release();
            upright.pixels = {};
            turned.pixels = {};
            turnedSpans = {};
        }
    };
    struct TurnCandidate {
        const Clip* clip;
        double k;
        Uint8 alpha;  ///< baked into the tile
        int step;
    };
    /// The part of the output drawing may reach: all of it, or what the clip rectangles of the
    /// clips being drawn leave of it (then SDL's clip rectangle).
    struct Region {
        SDL_Rect rect{0, 0, 0, 0};
        bool clipped = false;
    };

    // The walk of the display tree, the regions its clip rectangles leave, the caches' budgets
    // and what prefetching looks for (SdlRenderer.cpp).
    void setBudgets(int outW, int outH);
    void dropExpired();
    bool place(Clip& clip, const Placement& parent, double blend, Placement& out) const;
    void drawClip(Clip& clip, const Placement& parent, double blend, int outW, int outH);
    void setRegion(const Region& region);
    /// Narrows the region drawn into to its part within `onDevice`; false (and the region as it
    /// was) when nothing of it is left.
    bool narrowRegion(const Rect& onDevice);
    /// The art tiles in and around the view as the next draw will place them, or, given a draw's
    /// blend (`viewOnly`), only those that draw shows.
    void collect(Clip& clip, const Placement& parent, int outW, int outH, std::vector<PrefetchCandidate>& out,
                 std::vector<TurnCandidate>& turns, std::optional<double> viewOnly = std::nullopt);
    /// Makes the art in view that is not ready, on the rasterising threads, before a draw.
    void prepareView(Stage& stage, int outW, int outH, const Affine& toDevice, double blend);

    // Art and pictures (SdlRenderer_art.cpp).
    bool drawCachedLayer(Clip& clip, const Placement& here, double blend, int outW, int outH);
    static ArtPlan planArt(const Clip& clip, const Placement& p);
    /// The side of the tiles art drawn this way is rasterised in.
    static int tileSide(const ArtPlan& plan) { return plan.aligned ? ArtTiles::ALIGNED_TILE : ArtTiles::TILE; }
    void drawArt(Clip& clip, const Placement& p);
    void drawJoinedTiles(Clip& clip, const ArtPlan& plan, const ArtTiles::Grid& grid, const Affine& m, Uint8 baked,
                         Uint8 alpha, const Rect& region);
    /// A picture larger than a tile put together in one texture (for turning it whole), made if
    /// there is none; nullptr when the renderer cannot hold it.
    const Texture* wholePicture(Clip& clip, const ArtPlan& plan, const ArtTiles::Grid& grid, Uint8 baked);
    void drawPicture(Clip& clip, const Affine& m, double alpha);

    // See-through turned copies (SdlRenderer_turned.cpp).
    /// Whether art drawn this way is copied in pieces from a copy of its own (turned art from one
    /// turned at the nearest whole step) instead of by SDL from its tile.
    bool copiesInPieces(const ArtPlan& plan, const ArtTiles::Grid& grid, Uint8 baked, bool flipped) const;
    /// The tile's picture turned by `step` whole steps, made if there is none and `make`;
    /// nullptr when there is none or it cannot be made.
    const TurnedCopy* turnedCopy(const Clip& clip, double k, Uint8 baked, const ArtTiles::Finished& tile, int step,
                                 bool make);
    /// Copies it piece by piece with its top-left corner at device pixel (x, y).
    void drawTurnedCopy(const TurnedCopy& copy, int x, int y, Uint8 baked, Uint8 alpha);
    /// Where see-through copies can be blended straight onto, or null: the software renderer's
    /// own surface, drawing to it unscaled, in the texture's channel order.
    SDL_Surface* directTarget() const;
    /// A texture of `format` holding `block`'s pixels, drawn blended; empty when it cannot be made.
    Texture blendedTexture(const PixelBlock& block, Uint32 format) const;

    // Text (SdlRenderer_text.cpp).
    void drawText(Clip& clip, const Affine& m, double alpha);
    ::_TTF_Font* font(bool bold, int pixelSize, int outline);
    SDL_Surface* inTextureOrder(SDL_Surface* surface) const;

    SDL_Renderer* m_renderer;
    std::filesystem::path m_assetsDir;
    std::filesystem::path m_regularFace, m_boldFace;  ///< as checked when made
    // Before the texture format: finding that out sets it.
    bool m_software = false;
    /// Where the texture format keeps each channel; `alpha` is the byte no colour uses (0 unless
    /// the format has 32 bits), which blending straight onto a surface reads the alpha from.
    struct {
        Uint32 red = 0, green = 0, blue = 0, alpha = 0;
    } m_textureMasks;
    SDL_Surface* m_targetSurface = nullptr;
    Uint32 m_textureFormat;  ///< the output's channel order, so copies need no conversion
    std::unique_ptr<ArtTiles> m_art;
    ByteCache<Texture> m_text;
    ByteCache<PictureTexture> m_pictures;
    ByteCache<CachedLayer> m_layers;
    ByteCache<Font> m_fonts;
    ByteCache<Texture> m_wholePictures;
    ByteCache<TurnedCopy> m_turnedCopies;
    int m_budgetW = 0, m_budgetH = 0;  ///< the output size the budgets were set for
    bool m_drawingLayer = false;
    Region m_region;
    long m_draws = 0;
    DrawReport m_lastDraw;
};

}  // namespace fw
