#pragma once
// A file of the checkout's assets, read whole, for tests that look inside the art itself.

#include <fstream>
#include <sstream>
#include <string>

namespace fw::testing {

/// The bytes of `assets/<name>`, or "" when it cannot be read.
inline std::string assetText(const std::string& name) {
    std::ifstream in(std::string(FROSTWHEEL_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace fw::testing
