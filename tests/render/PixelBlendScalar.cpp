// The straight blend once more with its scalar path forced and its functions in fw::scalar, so
// that a test can set it beside the SSE2 path the desktop draws with.

#include "tests/render/PixelBlendScalar.h"

#define FROSTWHEEL_BLEND_SCALAR
#include "platform/sdl/PixelBlend.cpp"
