#pragma once
#include <filesystem>
#include <string>

#include "platform/display/Stage.h"

namespace fw {

/// Draws the stage offscreen with the software renderer (no window, no video driver) and writes
/// it as a PNG of `width` x `height`. Returns "" or a message saying what failed.
std::string writeScreenshot(Stage& stage, const std::filesystem::path& assetsDir, int width, int height,
                            const std::filesystem::path& file);

}  // namespace fw
