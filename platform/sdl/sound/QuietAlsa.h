#pragma once

namespace fw {

/// Stops ALSA's library from printing its own errors on standard error (a machine without a
/// sound card gets eight lines of them while SDL looks for a device); the game says what matters
/// in one line of its own. Harmless where ALSA is not installed. Call before opening audio.
void quietAlsaErrors();

}  // namespace fw
