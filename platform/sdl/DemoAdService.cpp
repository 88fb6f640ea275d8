/*
 * Plays the part of an ad network with local pictures. A request moves through the load states as
 * update is called once a frame, and a finished load is announced by a signal. Showing the
 * interstitial uses that load up, and the next update announces that it is on screen. Drawing
 * remembers the output size and the picture's rectangle, and presses are tested against these, so
 * hits follow what was last drawn. Textures are made during drawing and belong to the renderer of
 * that moment.
 */
#include "platform/sdl/DemoAdService.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fw {

// The error code makes a folder that cannot be opened give an empty list instead of an exception.
// Directory order is unspecified, hence the sort. The extension test is case-sensitive.
std::vector<std::filesystem::path> DemoAdService::housePictures(const std::filesystem::path& assets) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(assets / "promo" / "pictures", ec))
        if (entry.path().extension() == ".png") out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

namespace {
// Sizes are given for a 720-pixel-high output and scale with its height.
constexpr double DESIGN_HEIGHT = 720;
constexpr int BANNER_HEIGHT = 50;
constexpr int CLOSE_SIZE = 56;
constexpr int CLOSE_MARGIN = 16;
constexpr double PICTURE_SHARE = 0.8;  // of the window, each way, at most
// Alpha 235 of 255 lets about 8% of the game's frame show through, which works only under the
// blend mode that draw sets.
constexpr SDL_Color BACKDROP{8, 12, 22, 235};
constexpr SDL_Color STRIP{20, 28, 48, 255};
constexpr SDL_Color PANEL{60, 130, 190, 255};
constexpr SDL_Color PANEL_EDGE{150, 200, 235, 255};
constexpr SDL_Color TAG{250, 200, 40, 255};
constexpr SDL_Color TAG_INK{30, 30, 30, 255};
constexpr SDL_Color BUTTON{45, 45, 50, 255};
constexpr SDL_Color BUTTON_INK{255, 255, 255, 255};

double scaleFor(int outputH) { return outputH / DESIGN_HEIGHT; }

// The minimum of 1 keeps edges and strokes from vanishing on tiny outputs. At a height of 1080 the
// scale is 1.5, so 50 becomes 75.
int scaled(int size, double scale) { return std::max(1, int(std::lround(size * scale))); }

bool inside(const SDL_Rect& r, int x, int y) {
    SDL_Point p{x, y};
    return SDL_PointInRect(&p, &r);
}

void setColour(SDL_Renderer* r, SDL_Color c) { SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a); }

void fillRect(SDL_Renderer* r, SDL_Rect rect, SDL_Color c) {
    setColour(r, c);
    SDL_RenderFillRect(r, &rect);
}

/// The largest rectangle of a w:h shape that fits in `box`, centred in it.
SDL_Rect fitted(int w, int h, const SDL_Rect& box) {
    // The tighter side sets the scale: 4:3 in an 800 x 300 box gives min(200, 100) = 100, so 400 x
    // 300 placed 200 in from the left. Both w and h must be above zero, since they divide.
    double k = std::min(box.w / double(w), box.h / double(h));
    int fw = int(w * k), fh = int(h * k);
    return {box.x + (box.w - fw) / 2, box.y + (box.h - fh) / 2, fw, fh};
}

void fillCircle(SDL_Renderer* r, int cx, int cy, int radius, SDL_Color c) {
    setColour(r, c);
    for (int dy = -radius; dy <= radius; ++dy) {
        // Half the row's width, by Pythagoras: with radius 5, the row at dy 3 reaches 4 pixels to
        // each side of the centre.
        int dx = int(std::sqrt(double(radius * radius - dy * dy)));
        SDL_RenderDrawLine(r, cx - dx, cy + dy, cx + dx, cy + dy);
    }
}

/// A thick line as parallel one-pixel lines: SDL2 draws no wide lines.
void thickLine(SDL_Renderer* r, float x0, float y0, float x1, float y1, int width) {
    for (int i = 0; i < width; ++i) {
        // Offsets are centred on the line and run along x: width 4 gives -1.5, -0.5, 0.5 and 1.5.
        float o = i - (width - 1) / 2.0f;
        SDL_RenderDrawLineF(r, x0 + o, y0, x1 + o, y1);
    }
}

/// The small "AD" tag every advertisement carries, drawn in strokes so it needs no font.
void drawAdTag(SDL_Renderer* r, int x, int y, int height) {
    int w = height * 2;
    fillRect(r, {x, y, w, height}, TAG);
    setColour(r, TAG_INK);
    // Three pads and two letters of width lw fill the tag: height 20 gives w 40, pad 4 and lw 14.
    float pad = height * 0.2f, lw = (w - 3 * pad) / 2, top = y + pad, bottom = y + height - pad;
    int stroke = height >= 16 ? 2 : 1;
    float a = x + pad;
    thickLine(r, a, bottom, a + lw / 2, top, stroke);
    thickLine(r, a + lw / 2, top, a + lw, bottom, stroke);
    // At 60% of the way down, the legs of the A stand at 0.2 and 0.8 of its width, so a bar from
    // 0.25 to 0.75 stays between them.
    float bar = top + (bottom - top) * 0.6f;
    thickLine(r, a + lw * 0.25f, bar, a + lw * 0.75f, bar, stroke);
    float d = a + lw + pad, lh = bottom - top;
    SDL_FPoint outline[] = {{d, top},
                            {d + lw * 0.55f, top},
                            {d + lw, top + lh * 0.3f},
                            {d + lw, top + lh * 0.7f},
                            {d + lw * 0.55f, bottom},
                            {d, bottom},
                            {d, top}};
    for (int i = 0; i < stroke; ++i) {
        // The points keep their shift between passes. As stroke is at most 2, the shifts are 0 and
        // then 1, giving two outlines one pixel apart.
        for (auto& p : outline) p.x += i;
        SDL_RenderDrawLinesF(r, outline, int(std::size(outline)));
    }
}
}  // namespace

DemoAdService::DemoAdService(std::vector<std::filesystem::path> pictureFiles) {
    for (auto& file : pictureFiles) m_pictures.push_back({std::move(file)});
}

void DemoAdService::setUnitIds(const std::string& bannerId, const std::string& interstitialId) {
    m_bannerId = bannerId;
    m_interstitialId = interstitialId;
}

void DemoAdService::cacheInterstitial() {
    // Only the None state accepts a request, so a loaded interstitial is kept. Showing one returns
    // to None, so the next can load while it is still up.
    if (!m_disposed && m_load == Load::None) m_load = Load::Asked;
}

void DemoAdService::showInterstitial() {
    if (m_disposed || m_load != Load::Ready) return;
    m_load = Load::None;
    m_onScreen = true;
    m_presentDue = true;
    // Three pictures come up as 0, 1, 2, 0. The list keeps its length after construction, so the
    // index stays valid while the interstitial is drawn.
    m_shown = m_pictures.empty() ? 0 : m_shows++ % m_pictures.size();
}

void DemoAdService::showBanner() {
    if (!m_disposed) m_banner = true;
}

void DemoAdService::hideBanner() { m_banner = false; }

// An interstitial on screen goes away without dismissed, and a presented still due is dropped.
// Nothing resets m_disposed, so this is final.
void DemoAdService::dispose() {
    freeTextures();
    m_disposed = true;
    m_load = Load::None;
    m_banner = m_onScreen = m_presentDue = false;
}

void DemoAdService::update(double nowMs) {
    if (m_load == Load::Asked) {
        // The request carries no time; the load begins with the frame that first sees it.
        m_load = Load::Loading;
        m_loadStartMs = nowMs;
    } else if (m_load == Load::Loading && nowMs - m_loadStartMs >= LOAD_MS) {
        // Set before the signal, so that a listener showing the interstitial at once finds it
        // ready. With a load begun at 1000 ms, this is the first update at 2500 ms or later.
        m_load = Load::Ready;
        received.emit();
    }
    if (m_presentDue) {
        // Cleared before emitting, so one showing is announced once.
        m_presentDue = false;
        presented.emit();
    }
}

bool DemoAdService::handlePointerDown(int x, int y) {
    if (m_onScreen) {
        // The width is 0 until the first draw, when no button position is known. The close button
        // is tested before the picture, so it wins where they overlap.
        if (m_outputW > 0 && inside(closeButtonArea(m_outputW, m_outputH), x, y)) {
            m_onScreen = false;
            // Closed before the frame that announces it: keep presented before dismissed.
            if (m_presentDue) {
                m_presentDue = false;
                presented.emit();
            }
            dismissed.emit();
        } else if (inside(m_pictureArea, x, y)) {
            leftApplication.emit();
        }
        return true;
    }
    return m_banner && m_outputW > 0 && inside(bannerArea(m_outputW, m_outputH), x, y);
}

SDL_Rect DemoAdService::bannerArea(int outputW, int outputH) {
    // The cap matters at height 0, where scaled would still give 1.
    int h = std::min(outputH, scaled(BANNER_HEIGHT, scaleFor(outputH)));
    return {0, outputH - h, outputW, h};
}

SDL_Rect DemoAdService::closeButtonArea(int outputW, int outputH) {
    double s = scaleFor(outputH);
    int size = scaled(CLOSE_SIZE, s), margin = scaled(CLOSE_MARGIN, s);
    return {outputW - margin - size, margin, size, size};
}

void DemoAdService::loadPictures() {
    for (auto& p : m_pictures) {
        if (p.tried) continue;
        // Marked before loading, so a file that fails is reported once and not read again on every
        // frame.
        p.tried = true;
        SDL_Surface* image = IMG_Load(p.file.string().c_str());
        if (!image) {
            std::fprintf(stderr, "frostwheel: demo ad picture %s: %s\n", p.file.string().c_str(), IMG_GetError());
            continue;
        }
        p.texture = SDL_CreateTextureFromSurface(m_renderer, image);
        p.w = image->w;
        p.h = image->h;
        SDL_FreeSurface(image);
        if (!p.texture)
            std::fprintf(stderr, "frostwheel: demo ad picture %s: %s\n", p.file.string().c_str(), SDL_GetError());
    }
}

void DemoAdService::freeTextures() {
    for (auto& p : m_pictures) {
        if (p.texture) SDL_DestroyTexture(p.texture);
        // Clearing the pointer lets dispose be called twice without destroying a texture twice.
        p.texture = nullptr;
        p.tried = false;
    }
}

SDL_Rect DemoAdService::drawPicture(Picture* picture, const SDL_Rect& box, double scale) {
    if (picture && picture->texture) {
        SDL_Rect placed = fitted(picture->w, picture->h, box);
        SDL_RenderCopy(m_renderer, picture->texture, nullptr, &placed);
        return placed;
    }
    // A very wide box, such as the banner's, gets an 8:1 panel: 1274 x 44 holds one of 352 x 44.
    // Other boxes get 4:3.
    SDL_Rect panel = box.w > 4 * box.h ? fitted(8, 1, box) : fitted(4, 3, box);
    fillRect(m_renderer, panel, PANEL_EDGE);
    int edge = scaled(3, scale);
    fillRect(m_renderer, {panel.x + edge, panel.y + edge, panel.w - 2 * edge, panel.h - 2 * edge}, PANEL);
    return panel;
}

void DemoAdService::drawBanner(int w, int h) {
    double s = scaleFor(h);
    SDL_Rect strip = bannerArea(w, h);
    fillRect(m_renderer, strip, STRIP);
    int inset = scaled(3, s);
    SDL_Rect box{strip.x + inset, strip.y + inset, strip.w - 2 * inset, strip.h - 2 * inset};
    // On a very low output the insets use up the strip: a height of 1 less two insets of 1 is
    // negative, so only the tag is drawn.
    if (box.w > 0 && box.h > 0) drawPicture(m_pictures.empty() ? nullptr : &m_pictures.front(), box, s);
    drawAdTag(m_renderer, strip.x + scaled(6, s), strip.y + scaled(6, s), scaled(14, s));
}

void DemoAdService::drawInterstitial(int w, int h) {
    double s = scaleFor(h);
    fillRect(m_renderer, {0, 0, w, h}, BACKDROP);
    SDL_Rect box{int(w * (1 - PICTURE_SHARE) / 2), int(h * (1 - PICTURE_SHARE) / 2), int(w * PICTURE_SHARE),
                 int(h * PICTURE_SHARE)};
    // Kept for handlePointerDown, so the area that answers a press is the picture or panel as
    // drawn, not the whole box.
    m_pictureArea = drawPicture(m_pictures.empty() ? nullptr : &m_pictures[m_shown], box, s);
    drawAdTag(m_renderer, m_pictureArea.x + scaled(8, s), m_pictureArea.y + scaled(8, s), scaled(20, s));

    SDL_Rect close = closeButtonArea(w, h);
    int radius = close.w / 2, cx = close.x + radius, cy = close.y + radius;
    fillCircle(m_renderer, cx, cy, radius, BUTTON_INK);
    // The smaller dark disc leaves a light ring of the first one showing as the button's edge.
    fillCircle(m_renderer, cx, cy, radius - scaled(3, s), BUTTON);
    setColour(m_renderer, BUTTON_INK);
    float arm = radius * 0.42f;
    int stroke = scaled(4, s);
    thickLine(m_renderer, cx - arm, cy - arm, cx + arm, cy + arm, stroke);
    thickLine(m_renderer, cx - arm, cy + arm, cx + arm, cy - arm, stroke);
}

void DemoAdService::draw(SDL_Renderer* renderer, int outputW, int outputH) {
    if (m_disposed || !renderer || outputW <= 0 || outputH <= 0) return;
    // Stored before the early return, so a banner switched on between draws can already take
    // presses.
    m_outputW = outputW;
    m_outputH = outputH;
    if (!m_banner && !m_onScreen) return;
    if (renderer != m_renderer) {
        // Textures belong to the renderer that made them, which may be gone by now: forget
        // them rather than free them, and make new ones for this renderer.
        for (auto& p : m_pictures) p = Picture{p.file};
        m_renderer = renderer;
    }
    // Must follow the renderer switch above, because textures are made with m_renderer.
    loadPictures();
    // The game's drawing state is left as it was found.
    Uint8 r, g, b, a;
    SDL_BlendMode blend;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    SDL_GetRenderDrawBlendMode(renderer, &blend);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    if (m_banner) drawBanner(outputW, outputH);
    // Drawn after the banner so that its backdrop covers the strip, matching handlePointerDown,
    // where the interstitial takes presses first.
    if (m_onScreen) drawInterstitial(outputW, outputH);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
    SDL_SetRenderDrawBlendMode(renderer, blend);
}

}  // namespace fw
