#pragma once
// A decoded raster picture: straight (not premultiplied) RGBA, 8 bits a channel, rows top down.

#include <cstdint>
#include <memory>
#include <vector>

namespace fw {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  ///< width * height * 4 bytes
};

using PicturePtr = std::shared_ptr<const Picture>;

}  // namespace fw
