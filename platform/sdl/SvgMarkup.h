#pragma once
// Writing SVG back out: the art's elements are re-emitted as text for SDL_image to rasterise.

#include <string>
#include <string_view>

namespace fw {

/// An attribute value as it may stand between double quotes.
inline std::string escapedAttribute(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}

}  // namespace fw
