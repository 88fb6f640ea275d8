#include "platform/sdl/PixelBlend.h"

#include <algorithm>

// The browser build has no SSE2 and walks one pixel at a time. The tests build this file a
// second time with FROSTWHEEL_BLEND_SCALAR, which keeps to that path and puts its functions in
// fw::scalar, to hold both paths to the same bytes.
#if defined(__SSE2__) && !defined(FROSTWHEEL_BLEND_SCALAR)
#define FW_BLEND_SSE2 1
#include <emmintrin.h>
#endif

#ifdef FROSTWHEEL_BLEND_SCALAR
namespace fw::scalar {
#else
namespace fw {
#endif

namespace {

/// x / 255, rounded, for x up to 255 x 255.
inline Uint32 div255(Uint32 x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

/// One pixel: every channel mixed with weight `a`, the alpha channel of `s` taken as full.
inline Uint32 blendOne(Uint32 s, Uint32 d, Uint32 a, Uint32 alphaMask) {
    s |= alphaMask;
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const Uint32 sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
        out |= div255(sc * a + dc * (255 - a)) << shift;
    }
    return out;
}

}  // namespace

void blendPixels(SDL_Surface* target, SDL_Point at, const Uint32* src, int w, int h, int srcPitch, Uint8 alpha,
                 const SDL_Rect& clip, const std::pair<int, int>* rowSpans) {
    SDL_Rect area{at.x, at.y, w, h}, shown;
    const SDL_Rect whole{0, 0, target->w, target->h};
    if (!SDL_IntersectRect(&area, &clip, &shown) || !SDL_IntersectRect(&shown, &whole, &shown)) return;
    const SDL_PixelFormat* f = target->format;
    // The picture's alpha sits where the target's would: in the one byte no colour uses.
    const Uint32 alphaMask = ~(f->Rmask | f->Gmask | f->Bmask);
    int alphaShift = 0;
    while (alphaShift < 24 && ((alphaMask >> alphaShift) & 0xff) != 0xff) alphaShift += 8;
#ifdef FW_BLEND_SSE2
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
    const __m128i fullAlpha = _mm_set1_epi32(static_cast<int>(alphaMask));
    const __m128i steady = _mm_set1_epi16(alpha);
#endif
    for (int y = shown.y; y < shown.y + shown.h; ++y) {
        int from = shown.x, to = shown.x + shown.w;  // target columns
        if (rowSpans) {
            const auto [first, end] = rowSpans[y - at.y];
            from = std::max(from, at.x + first);
            to = std::min(to, at.x + end);
            if (from >= to) continue;
        }
        const Uint32* s = src + static_cast<std::ptrdiff_t>(y - at.y) * srcPitch + (from - at.x);
        Uint32* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + static_cast<std::ptrdiff_t>(y) * target->pitch) + from;
        const int width = to - from;
        int x = 0;
#ifdef FW_BLEND_SSE2
        for (; x + 4 <= width; x += 4) {
            __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i alphas = _mm_and_si128(sp, fullAlpha);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xffff) continue;  // four clear pixels
            // Each pixel's weight in the four 16-bit lanes of its channels (then times the steady
            // alpha): the alpha moved down, copied into both halves of its 32 bits, each pixel's
            // 32 bits twice.
            __m128i a32 = _mm_srli_epi32(alphas, alphaShift);
            a32 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
            __m128i aLo = _mm_unpacklo_epi32(a32, a32), aHi = _mm_unpackhi_epi32(a32, a32);
            auto scale = [&](__m128i a) {
                __m128i x2 = _mm_add_epi16(_mm_mullo_epi16(a, steady), half);
                return _mm_srli_epi16(_mm_add_epi16(x2, _mm_srli_epi16(x2, 8)), 8);
            };
            if (alpha != 255) {
                aLo = scale(aLo);
                aHi = scale(aHi);
            }
            sp = _mm_or_si128(sp, fullAlpha);
            __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            auto mix = [&](__m128i sw, __m128i dw, __m128i a) {
                __m128i sum = _mm_add_epi16(_mm_mullo_epi16(sw, a), _mm_mullo_epi16(dw, _mm_sub_epi16(full, a)));
                sum = _mm_add_epi16(sum, half);
                return _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_epi16(sum, 8)), 8);
            };
            const __m128i lo = mix(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero), aLo);
            const __m128i hi = mix(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero), aHi);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < width; ++x) {
            Uint32 a = (s[x] & alphaMask) >> alphaShift;
            if (a == 0) continue;
            if (alpha != 255) a = div255(a * alpha);
            d[x] = blendOne(s[x], d[x], a, alphaMask);
        }
    }
}

std::vector<std::pair<int, int>> visibleSpans(const std::vector<Uint32>& pixels, int w, Uint32 alphaMask) {
    std::vector<std::pair<int, int>> spans;
    if (w <= 0) return spans;
    for (std::size_t row = 0; row + static_cast<std::size_t>(w) <= pixels.size(); row += static_cast<std::size_t>(w)) {
        int first = 0, end = w;
        while (first < w && (pixels[row + first] & alphaMask) == 0) ++first;
        while (end > first && (pixels[row + end - 1] & alphaMask) == 0) --end;
        spans.emplace_back(first < w ? first : 0, first < w ? end : 0);
    }
    return spans;
}

}  // namespace fw (or fw::scalar)
