// A screen that reaches the whole game root.
#include "code/Main.h"
