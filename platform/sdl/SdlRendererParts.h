#pragma once
// What the files of SdlRenderer share: the turning steps of see-through art, the keys of its
// caches, and small tests of a transform. Private to them; nothing else includes it.

#include <SDL.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/display/Clip.h"

namespace fw::rendering {

// Art of one tile at least half see-through (its steady alpha baked into its tiles: the ghost)
// is turned in whole steps of TURN_STEP degrees, each step turned once by the CPU and then
// copied upright: half a step out does not show through it, while SDL's software renderer turns
// a picture into a new surface on every draw, its costliest copy. Upright or turned, it is then
// copied in pieces, its solid parts at a steady transparency. Preparing looks ahead as far as the
// picture turned over the last tick, and at most this many steps.
constexpr Uint8 STEPPED_TURN_ALPHA = 128;
constexpr double TURN_STEP = 1.0;
constexpr int TURN_LOOKAHEAD_STEPS = 6;

/// Opens `file` as a text face once, so that a missing face stops the game at start-up: throws
/// AssetError naming it and what was wrong with it.
void checkFace(const std::filesystem::path& file);

/// `p` written out, to key what a clip or a picture at that address was drawn into.
inline std::string pointerKey(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

/// What names one picture of a clip's art at one scale and baked transparency in the caches:
/// looked up for pictures on every draw, so put together without a stream, each number as the
/// hexadecimal of its bits (exact, and quick to write).
inline std::string artKey(const Clip& clip, double k, Uint8 baked) {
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

/// Neither turned nor flipped either way: a rectangle maps onto one the same way round.
inline bool notTurned(const Affine& m) {
    const double tiny = 1e-12 * (std::fabs(m.a) + std::fabs(m.d));
    return std::fabs(m.b) <= tiny && std::fabs(m.c) <= tiny && m.a > 0 && m.d > 0;
}

/// Whether `a` and `b` overlap by more than an edge.
inline bool meets(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

/// The pixel `v` falls in, a hair short of a whole number counting as that number.
inline int floorPixel(double v) { return static_cast<int>(std::floor(v + 1e-6)); }

/// Whether `m` turns the picture over.
inline bool mirrored(const Affine& m) { return (m.a * m.d - m.b * m.c) < 0; }

/// The angle SDL's turning copy takes for `m` (of a mirrored one, after its horizontal flip).
inline double copyAngle(const Affine& m) {
    return (mirrored(m) ? std::atan2(-m.b, -m.a) : std::atan2(m.b, m.a)) * 180.0 / M_PI;
}

}  // namespace fw::rendering
