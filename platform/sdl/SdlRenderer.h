#pragma once
// Draws the display tree with SDL2: SVG art rasterised at the display's real pixel scale (large
// pictures in tiles), text with SDL_ttf, clips placed between their last two tick poses.

#include <SDL.h>

struct _TTF_Font;

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/display/Stage.h"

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

    /// Draws the stage into the renderer's whole output. `blend` in [0, 1] places moving clips
    /// between their previous and current tick poses.
    void draw(Stage& stage, int outputWidth, int outputHeight, double blend);

    /// Device pixels per design unit and the stage's origin on the output (show-all scaling).
    static void stageFit(int w, int h, double& scale, double& originX, double& originY);
    /// Converts a device pixel to stage coordinates.
    static Point toStage(int w, int h, double px, double py);

    /// The folder of the text faces: $FROSTWHEEL_FONTS when set and not empty, else the folder
    /// the build was configured with (FROSTWHEEL_FONT_DIR).
    static std::filesystem::path fontDir();
    /// The regular or the bold face in fontDir().
    static std::filesystem::path fontFile(bool bold);

    /// Uses up to `budgetMs` to prepare pictures in and around the view that are not ready yet,
    /// so that scrolling into them later does not stall a frame. Draws nothing.
    void prefetch(Stage& stage, int outputWidth, int outputHeight, double budgetMs);

private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        long lastUsed = 0;  ///< the draw that last needed it
    };
    /// Drops pictures and texts that no draw has needed for a while (old race times, the art of
    /// a level left behind), so a long session does not grow without bound.
    void evictUnused();
    void drawClip(Clip& clip, const Affine& parent, double alpha, double blend, const Affine& toDevice, int outW,
                  int outH);
    bool drawCachedLayer(Clip& clip, const Affine& m, double alpha, double blend, const Affine& toDevice, int outW,
                         int outH);
    void drawArt(Clip& clip, const Affine& m, double alpha, int outW, int outH);
    void drawText(Clip& clip, const Affine& m, double alpha);
    void drawPicture(Clip& clip, const Affine& m, double alpha);
    Texture& artTexture(const std::string& source, const Rect& box, double rasterScale, int tileX, int tileY,
                        int tiles, Rect& tileBox);
    std::string& svgText(const std::string& source);
    ::_TTF_Font* font(bool bold, int pixelSize, int outline);

    SDL_Renderer* m_renderer;
    std::filesystem::path m_assetsDir;
    std::filesystem::path m_regularFace, m_boldFace;  ///< as checked when made
    std::map<std::string, Texture> m_art;
    std::map<std::string, std::string> m_svg;
    std::map<std::string, Texture> m_text;
    struct PictureTexture {
        Texture image;
        std::weak_ptr<const Picture> picture;  ///< a new picture at a reused address is not this one
    };
    std::map<const Picture*, PictureTexture> m_pictures;
    std::map<std::string, ::_TTF_Font*> m_fonts;
    struct CachedLayer {
        Texture image;
        Affine placedAt;
        std::weak_ptr<Clip> clip;  ///< a new clip at a reused address is not the cached one
        int frame = 0;
    };
    std::map<const Clip*, CachedLayer> m_layers;
    bool m_drawingLayer = false;
    Uint64 m_prefetchUntilMs = 0;
    long m_draws = 0;
};

}  // namespace fw
