// A game file that reaches the physics engine directly.
#include <box2d/box2d.h>
