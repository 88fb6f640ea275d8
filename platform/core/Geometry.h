#pragma once
#include <cmath>

namespace fw {

struct Point {
    double x = 0;
    double y = 0;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool contains(Point p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool empty() const { return width <= 0 && height <= 0; }
    Rect united(const Rect& o) const;
};

/// 2D affine transform: [a c tx; b d ty].
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine fromParts(double x, double y, double rotationDeg, double scaleX, double scaleY);
    Affine operator*(const Affine& o) const;  ///< this applied after o
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine inverse() const;
    double rotationDeg() const { return std::atan2(b, a) * 180.0 / M_PI; }
    double scaleX() const { return std::sqrt(a * a + b * b); }
    double scaleY() const { return std::sqrt(c * c + d * d); }
    /// Bounding box of a rectangle after the transform.
    Rect mapRect(const Rect& r) const;
};

}  // namespace fw
