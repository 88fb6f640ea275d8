// A screen that opens the sound card itself.
#include <alsa/asoundlib.h>
