#include "platform/sdl/sound/QuietAlsa.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace fw {

#if defined(__linux__)
namespace {
// ALSA's error handler type, without its header: the game does not link ALSA, SDL loads it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetHandler = int (*)(AlsaErrorHandler);

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void quietAlsaErrors() {
    // The library stays loaded for the run so the handler stays in place for SDL's use of it.
    static void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!library) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"))) set(ignoreAlsaError);
}
#else
void quietAlsaErrors() {}
#endif

}  // namespace fw
