#pragma once
// A catalogue class: what one instance of an asset class is made of.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/display/Clip.h"

namespace fw {

struct ClipElement {
    enum class Type { Art, Child, Text, Label } type = Type::Art;
    std::string name;       ///< instance name (children and text fields)
    std::string source;     ///< art: file path relative to the assets folder
    Rect viewBox;           ///< art: the picture's rectangle in its own coordinates
    std::string className;  ///< child: class to instantiate
    ClipPose pose;
    bool visible = true;
    std::optional<double> width, height;
    int startFrame = 1;
    std::optional<std::set<int>> frames;
    std::string text;
    TextStyle style;
};

struct ClipKey {
    int frame = 1;
    std::string target;
    std::optional<double> x, y, scaleX, scaleY, rotation, alpha;
};

class ClipClass {
public:
    std::string name;
    std::string file;  ///< catalogue file that defines it, for messages
    int frames = 1;
    std::optional<Rect> bounds;
    bool button = false;
    std::vector<ClipElement> elements;
    std::vector<ClipKey> keys;  ///< sorted by frame
    std::set<int> stops;

    /// Sets the keyed properties of `clip`'s children for `frame`.
    void applyKeys(Clip& clip, int frame) const;
};

}  // namespace fw
