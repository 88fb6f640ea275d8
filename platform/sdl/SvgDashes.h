#pragma once
// Dashed strokes, cut into one plain stroke per dash before rasterising. SDL_image's rasteriser
// (the nanosvg it carries, before nanosvg's fix of November 2025) strokes the last dash of a
// path from stale memory, so the same picture could come out with stray lines or gaps from one
// rasterisation to the next; plain strokes it draws right every time.

#include <string>

#include <pugixml.hpp>

namespace fw {

/// The element (a rect, circle, ellipse, line, polyline, polygon or path) with its own
/// `stroke-dasharray` drawn as its fill (if any) followed by a path of one open subpath per dash,
/// with the element's other attributes; "" when it has no dashes or cannot be rewritten (it is
/// then drawn as it is).
std::string dashesAsStrokes(const pugi::xml_node& element);

}  // namespace fw
