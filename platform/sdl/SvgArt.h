#pragma once
// One SVG picture, read once and rasterised part by part. Each part is drawn from only the
// shapes whose bounds meet it, so a tile of a wide level costs what its own shapes cost, not
// what the whole level costs.

#include <SDL.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

namespace fw {

class SvgArt {
public:
    /// Reads the picture's text. A text that is not a usable SVG gives a picture that
    /// rasterises as nothing (rasterise returns nullptr).
    explicit SvgArt(const std::string& text);

    /// True when the text was an SVG document with a root <svg> element.
    bool usable() const { return m_usable; }

    /// Rasterises the rectangle `view` of the picture's own coordinates (its viewBox units) into
    /// a new `width` x `height` surface (SDL_PIXELFORMAT_RGBA32), which the caller frees.
    /// Shapes that lie wholly outside `view` are left out; the pixels are those of the whole
    /// picture. nullptr when the picture is unusable or the rasteriser fails.
    SDL_Surface* rasterise(const Rect& view, int width, int height) const;

    /// The text rasterise hands to the rasteriser for that part (for tests and tools).
    std::string textFor(const Rect& view, int width, int height, bool cull = true) const;

    /// How many drawable shapes the picture has, and how many of them a part meets (shapes
    /// whose bounds cannot be worked out always count as meeting).
    std::size_t shapeCount() const { return m_shapes; }
    std::size_t shapesMeeting(const Rect& view) const;

    /// About how long rasterising that part takes, in milliseconds on a desktop core: the
    /// rasteriser passes over every pixel once, and over every row of the part once for each
    /// shape it gets.
    double estimateMs(const Rect& view, int width, int height) const;

    /// Splits a `width` x `height` raster of `view` into parts (in its pixels, row-major order
    /// of their corners) each expected to take about `targetMs` or less, and none smaller than
    /// 32 x 16 pixels; together they cover it exactly once.
    std::vector<SDL_Rect> plan(const Rect& view, int width, int height, double targetMs) const;

    /// Bytes held for the picture's pieces of text, for the owner's cache accounting.
    std::size_t bytes() const { return m_bytes; }

private:
    struct Item {
        std::string open;   ///< a whole element, or a group's start tag
        std::string close;  ///< a group's end tag; empty for anything else
        Rect bounds;        ///< in the picture's user units, strokes included
        bool bounded = false;
        bool shape = false;
        bool gradient = false;  ///< filled with a gradient, which costs more per pixel
        std::vector<Item> children;
    };
    void emit(const std::vector<Item>& items, const Rect& view, bool cull, std::string& out) const;
    /// A drawable shape as the cost estimate sees it.
    struct Shape {
        Rect bounds;
        bool bounded = false;
        bool gradient = false;
    };
    struct Load {
        std::size_t shapes = 0;
        double solidArea = 0, gradientArea = 0;  ///< of their bounds within the part, in user units
    };
    /// Adds up the shapes of `among` (indices into m_flat) that meet `view`, and keeps those in `meeting`.
    Load measure(const std::vector<std::size_t>& among, const Rect& view, std::vector<std::size_t>* meeting) const;
    double estimate(const Load& load, const Rect& view, int width, int height) const;

    bool m_usable = false;
    std::string m_rootAttributes;  ///< the root's attributes but viewBox, width and height
    std::vector<Item> m_items;
    std::vector<Shape> m_flat;          ///< every shape, in drawing order
    std::vector<std::size_t> m_all;     ///< 0 .. m_flat.size() - 1
    std::size_t m_shapes = 0;
    std::size_t m_bytes = 0;
};

}  // namespace fw
