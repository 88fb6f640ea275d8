// Text with SDL_ttf: the faces and where they are found, the open sizes, and each text drawn
// once into a texture of the output's channel order.

#include "platform/sdl/SdlRenderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/display/Catalog.h"
#include "platform/sdl/SdlRendererParts.h"

namespace fw {

using namespace rendering;

namespace {
// The text faces, found in fontDir().
constexpr const char* FONT_REGULAR = "DejaVuSans.ttf";
constexpr const char* FONT_BOLD = "DejaVuSans-Bold.ttf";
}  // namespace

// Without this check a missing face is found only when text is drawn, and then draws nothing.
void rendering::checkFace(const std::filesystem::path& file) {
    // Opening the file plainly first gives the system's own reason, such as a missing file or
    // denied permission; the SDL_ttf open below then tests whether the contents parse as a font.
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        // Saved at once, because building the message may itself change errno.
        int why = errno;
        throw AssetError("fonts: cannot open " + file.string() + ": " + std::strerror(why));
    }
    std::fclose(f);
    TTF_Font* font = TTF_OpenFont(file.c_str(), 12);
    if (!font) throw AssetError("fonts: " + file.string() + " is not a usable font: " + TTF_GetError());
    TTF_CloseFont(font);
}

// Clearing the pointer makes a second release do nothing.
void SdlRenderer::Font::release() {
    if (font) TTF_CloseFont(font);
    font = nullptr;
}

std::filesystem::path SdlRenderer::fontDir() {
    // A variable that is set but empty counts as unset, so the built-in directory is used.
    if (const char* env = std::getenv("FROSTWHEEL_FONTS"); env && *env) return env;
    return FROSTWHEEL_FONT_DIR;
}

std::filesystem::path SdlRenderer::fontFile(bool bold) { return fontDir() / (bold ? FONT_BOLD : FONT_REGULAR); }

::_TTF_Font* SdlRenderer::font(bool bold, int px, int outline) {
    // Bold at 24 px with outline 2 gives "b24o2". The outline belongs in the key because it is set
    // on the open font itself: sharing one font would outline the plain text too.
    std::string key = std::string(bold ? "b" : "r") + std::to_string(px) + "o" + std::to_string(outline);
    if (Font* f = m_fonts.find(key, m_draws)) return f->font;
    Font f;
    // A face that fails to open is stored as null as well, so callers must check the result.
    f.font = TTF_OpenFont((bold ? m_boldFace : m_regularFace).c_str(), px);
    if (f.font && outline > 0) TTF_SetFontOutline(f.font, outline);
    return m_fonts.insert(key, std::move(f), m_draws).font;
}

// Takes over the surface: the caller frees only the one returned. If the conversion fails, the
// original comes back and is still drawable.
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
    // The scale divides the texture's size further down, so a vanishing one must stop here.
    if (scale <= 1e-6) return;
    // Size 16 at scale 1.5 opens the face at 24 px. An outline of 1 at scale 0.3 rounds to 0 and
    // is raised to 1, so it never disappears when small.
    int px = std::max(4, static_cast<int>(std::lround(st.size * scale)));
    int outline = st.outline > 0 ? std::max(1, static_cast<int>(std::lround(st.outline * scale))) : 0;
    std::ostringstream key;
    // Position, alignment and alpha are left out, as they are applied at each draw; a fading or
    // moving text keeps its one texture.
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
                    // The outlined rendering reaches further by the outline's width on each side,
                    // so the body is shifted by that much to sit inside it.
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
    // A failed rendering is stored too, with a null texture, and ends here.
    if (!t.texture) return;
    // Place the text in its own coordinates, then map its centre to the device.
    double w = t.w / scale, h = t.h / scale;
    double x0 = 0;
    // With a box of 200 and a text 80 wide, centring starts at 60; without a box the origin is the
    // anchor and it starts at -40.
    if (st.boxWidth > 0) {
        if (st.align == TextStyle::Align::Center) x0 = (st.boxWidth - w) / 2;
        if (st.align == TextStyle::Align::Right) x0 = st.boxWidth - w;
    } else {
        if (st.align == TextStyle::Align::Center) x0 = -w / 2;
        if (st.align == TextStyle::Align::Right) x0 = -w;
    }
    double y0 = st.boxHeight > 0 ? (st.boxHeight - h) / 2 : 0;
    Point c = m.apply({x0 + w / 2, y0 + h / 2});
    // Set before each copy because the texture is shared between draws and keeps the last value.
    SDL_SetTextureAlphaMod(t.texture, static_cast<Uint8>(std::lround(alpha * 255)));
    if (notTurned(m)) {
        // Upright text is copied 1:1 at whole pixels.
        SDL_Rect dst{floorPixel(c.x - t.w / 2.0), floorPixel(c.y - t.h / 2.0), t.w, t.h};
        SDL_RenderCopy(m_renderer, t.texture, nullptr, &dst);
        return;
    }
    SDL_FRect dst{static_cast<float>(c.x - t.w / 2.0), static_cast<float>(c.y - t.h / 2.0), static_cast<float>(t.w),
                  static_cast<float>(t.h)};
    // The null centre turns the text about the middle of dst, which is why its centre was the
    // point mapped. The texture already has device size, so only the rotation is left to apply.
    SDL_RenderCopyExF(m_renderer, t.texture, nullptr, &dst, m.rotationDeg(), nullptr, SDL_FLIP_NONE);
}

}  // namespace fw
