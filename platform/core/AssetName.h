#pragma once
#include <filesystem>
#include <string>

namespace fw {

/// A file as messages name it: from the assets folder on ("assets/sounds/idle.wav"), or whole
/// when it lies outside one.
inline std::string assetDisplayName(const std::filesystem::path& file) {
    std::filesystem::path shown;
    bool inAssets = false;
    for (const auto& part : file) {
        if (part == "assets") {
            shown = "assets";
            inAssets = true;
        } else if (inAssets) {
            shown /= part;
        }
    }
    return (inAssets ? shown : file).generic_string();
}

}  // namespace fw
