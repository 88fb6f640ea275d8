#pragma once
// The few maths functions the simulation depends on, written out in plain IEEE arithmetic so a ride
// comes out the same to the last bit in every build: the C libraries disagree in the last bit of
// their sines and cosines (the desktop's glibc and the browser's musl do), and a bike on a
// chaotic track turns a last bit into a different landing a few seconds later.
//
// Box2D itself takes `sinf`, `cosf` and `sincosf` from here too (platform/physics/box2d/
// Box2dMaths.cpp). Only additions, multiplications, divisions, square roots and exact rounding to a
// whole number are used, and this code must never be built with contraction into fused
// multiply-adds (the build turns it off).

namespace fw::steady {

/// Sine and cosine of a float angle in radians, evaluated in double and rounded once: within about
/// half a unit in the last place. Beyond a million radians the angle is first taken modulo a
/// double's 2 pi (exact, so still the same everywhere, but no longer the true phase).
float sinf(float x);
float cosf(float x);
void sincosf(float x, float* sine, float* cosine);

/// The angle of (x, y) in radians, in [-pi, pi], to within a unit or two in the last place of a
/// double. atan2(0, 0) is 0 (or pi, -0, -pi with the signs of the zeros, as the C library's).
double atan2(double y, double x);

}  // namespace fw::steady
