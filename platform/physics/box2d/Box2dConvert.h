#pragma once
// Conversions between the game's double-precision vectors and Box2D's floats.

#include <box2d/box2d.h>

#include "platform/physics/Physics.h"

namespace fw::physics {

inline b2Vec2 toB2(Vec2 v) { return b2Vec2(static_cast<float>(v.x), static_cast<float>(v.y)); }

inline Vec2 fromB2(const b2Vec2& v) { return Vec2{v.x, v.y}; }

}  // namespace fw::physics
