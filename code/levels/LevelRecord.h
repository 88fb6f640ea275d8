#pragma once
// One box of a level's ground: terrain board, hazard zone or finish gate. Lengths are world
// units, `width` and `height` are half-extents, the built box's angle is `rotation` + pi/2.

namespace fw {

struct LevelRecord {
    const char* type;  ///< "rectangle" in every record; only these are built
    const char* name;  ///< body tag: "terrain", "death" or "finish"
    double x;
    double y;
    double width;
    double height;
    double rotation;
    bool sensor;
    int bodyType;  ///< 0 in every record; not read
};

}  // namespace fw
