// A game file that reaches the browser's backend and the window system directly.
#include "platform/web/WebStorage.h"
#include <platform/web/WebPage.h>
#include <emscripten.h>
#include "emscripten/fetch.h"
#include <X11/Xlib.h>
