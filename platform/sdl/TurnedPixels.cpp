#include "platform/sdl/TurnedPixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fw {

namespace {
constexpr int ONE = 1 << 16;  // 16.16 fixed point
// Pieces are cut in bands of this many rows; a solid run narrower than the second figure is
// copied as mixed, where one more copy would cost more than it saves.
constexpr int PIECE_ROWS = 8;
constexpr int SOLID_LEAST = 8;

// Two channels of each pixel at once (bytes 0 and 2, then 1 and 3): weights up to 256 keep
// every product within its 16-bit lane.
Uint32 mix(Uint32 a, Uint32 b, Uint32 wb) {
    const Uint32 wa = 256 - wb;
    const Uint32 low = (((a & 0x00ff00ff) * wa + (b & 0x00ff00ff) * wb) >> 8) & 0x00ff00ff;
    const Uint32 high = ((((a >> 8) & 0x00ff00ff) * wa + ((b >> 8) & 0x00ff00ff) * wb)) & 0xff00ff00;
    return low | high;
}
}  // namespace

PixelBlock turnPixels(const PixelBlock& upright, double degrees, bool smooth) {
    const double r = degrees * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
    const int w = upright.w, h = upright.h;
    PixelBlock out;
    if (w <= 0 || h <= 0) return out;
    // A pixel of margin on each side: sampling between pixels reaches half a pixel further.
    out.w = static_cast<int>(std::ceil(std::fabs(w * c) + std::fabs(h * s) - 1e-9)) + 2;
    out.h = static_cast<int>(std::ceil(std::fabs(w * s) + std::fabs(h * c) - 1e-9)) + 2;
    out.pixels.assign(static_cast<std::size_t>(out.w) * out.h, 0);
    const Uint32* from = upright.pixels.data();
    // Each output pixel's centre, turned back into the picture: moving one pixel right moves
    // (c, -s) in it, one down (s, c).
    const auto fixed = [](double v) { return static_cast<std::int64_t>(std::llround(v * ONE)); };
    const std::int64_t du = fixed(c), dv = fixed(-s);
    // Nearest: the pixel the point falls in; smooth: the four around it, from their centres.
    const double shift = smooth ? 0.5 : 0.0;
    for (int y = 0; y < out.h; ++y) {
        const double dx = 0.5 - out.w / 2.0, dy = y + 0.5 - out.h / 2.0;
        std::int64_t u = fixed(dx * c + dy * s + w / 2.0 - shift);
        std::int64_t v = fixed(-dx * s + dy * c + h / 2.0 - shift);
        Uint32* row = out.pixels.data() + static_cast<std::size_t>(y) * out.w;
        for (int x = 0; x < out.w; ++x, u += du, v += dv) {
            const std::int64_t iu = u >> 16, iv = v >> 16;  // floor, negatives included
            if (!smooth) {
                if (iu >= 0 && iu < w && iv >= 0 && iv < h) row[x] = from[iv * w + iu];
                continue;
            }
            if (iu < -1 || iu >= w || iv < -1 || iv >= h) continue;
            auto at = [&](std::int64_t px, std::int64_t py) -> Uint32 {
                return px >= 0 && px < w && py >= 0 && py < h ? from[py * w + px] : 0;
            };
            const Uint32 fx = static_cast<Uint32>((u >> 8) & 0xff), fy = static_cast<Uint32>((v >> 8) & 0xff);
            const Uint32 top = mix(at(iu, iv), at(iu + 1, iv), fx);
            const Uint32 bottom = mix(at(iu, iv + 1), at(iu + 1, iv + 1), fx);
            row[x] = mix(top, bottom, fy);
        }
    }
    return out;
}

BlockPieces splitPieces(const PixelBlock& block, Uint8 solidAlpha) {
    enum Kind : char { CLEAR, SOLID, MIXED };
    BlockPieces out;
    struct Open {
        SDL_Rect rect;
        Kind kind;
    };
    std::vector<Open> open, next;  // pieces that reach the previous band's bottom
    std::vector<Kind> columns(static_cast<std::size_t>(std::max(block.w, 0)));
    auto close = [&](const Open& piece) { (piece.kind == SOLID ? out.solid : out.mixed).push_back(piece.rect); };
    for (int y0 = 0; y0 < block.h; y0 += PIECE_ROWS) {
        const int h = std::min(PIECE_ROWS, block.h - y0);
        for (int x = 0; x < block.w; ++x) {
            bool solid = true, any = false;
            for (int y = y0; y < y0 + h; ++y) {
                const Uint32 alpha = block.pixels[static_cast<std::size_t>(y) * block.w + x] >> 24;
                solid = solid && alpha == solidAlpha;
                any = any || alpha != 0;
            }
            columns[x] = solid && any ? SOLID : any ? MIXED : CLEAR;
        }
        // Runs of one kind; solid runs too narrow to pay join the mixed ones.
        std::vector<Open> runs;
        for (int x = 0; x < block.w;) {
            int end = x;
            while (end < block.w && columns[end] == columns[x]) ++end;
            Kind kind = columns[x];
            if (kind == SOLID && end - x < SOLID_LEAST) kind = MIXED;
            if (!runs.empty() && runs.back().kind == kind && runs.back().rect.x + runs.back().rect.w == x)
                runs.back().rect.w += end - x;
            else
                runs.push_back({{x, y0, end - x, h}, kind});
            x = end;
        }
        next.clear();
        for (const Open& run : runs) {
            if (run.kind == CLEAR) continue;
            // The same columns, of the same kind, in the band above: one piece, taller.
            auto same = std::find_if(open.begin(), open.end(), [&](const Open& o) {
                return o.kind == run.kind && o.rect.x == run.rect.x && o.rect.w == run.rect.w;
            });
            if (same != open.end()) {
                Open taller = *same;
                taller.rect.h += h;
                next.push_back(taller);
                open.erase(same);
            } else {
                next.push_back(run);
            }
        }
        for (const Open& o : open) close(o);
        open.swap(next);
    }
    for (const Open& o : open) close(o);
    return out;
}

}  // namespace fw
