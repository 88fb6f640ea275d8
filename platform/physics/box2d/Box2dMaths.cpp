// Box2D turns angles into rotations with the C library's sinf and cosf (and compilers pair the two
// into sincosf). These definitions take their place for the whole program, so the simulation is
// the same in every build: a program's own definition comes before the C library's, both for the
// desktop's shared Box2D (the dynamic linker looks in the program first) and for the browser's
// static one (the library's copy is then never pulled in). The build makes every program that
// links the physics take this file (see CMakeLists.txt).
//
// No maths header here: the C library declares these itself with attributes of its own.

#include "platform/physics/SteadyMaths.h"

extern "C" {

float sinf(float x) { return fw::steady::sinf(x); }
float cosf(float x) { return fw::steady::cosf(x); }
void sincosf(float x, float* sine, float* cosine) { fw::steady::sincosf(x, sine, cosine); }

}  // extern "C"
