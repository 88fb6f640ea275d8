/*
 * Runs decodePicture over bytes fetched from the shared local test server or built in place, and
 * compares the kind of content, the size and the pixels with what each row expects. Further tests
 * cover the shrinking step, first through decodePicture with a side limit, then through fitPicture
 * on a picture made by hand. The server starts with the first fetch, so the tests need no set-up
 * order.
 */
#include "platform/net/PictureDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "tests/net/NetServer.h"

namespace fw {
namespace {

using Rgba = std::array<int, 4>;

// The status check is an EXPECT because an ASSERT cannot be used in a function that returns a
// value; after a failed fetch the body still goes on to the caller.
std::string served(const std::string& path) {
    auto reply = testing::netServer().server->get(path);
    EXPECT_EQ(reply.status, 200) << path;
    return reply.body;
}

// A valid 1x1 24-bit BMP: a raster format, but not one a feed may carry.
std::string tinyBmp() {
    std::string b = "BM";
    auto le32 = [&b](unsigned v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The file size 58 is 54 bytes of headers plus 4 of pixel data. Planes and bit depth are two
    // 16-bit fields, written here as one little-endian word: 1 low, 24 high.
    le32(58), le32(0), le32(54);
    le32(40), le32(1), le32(1), le32(1 | (24u << 16)), le32(0), le32(4), le32(2835), le32(2835), le32(0), le32(0);
    // One red pixel in blue, green, red order, then a byte padding the row to four. The explicit
    // length keeps the zero bytes.
    b += std::string("\x00\x00\xff\x00", 4);
    return b;
}

TEST(PictureDecoder, SortsContentByItsFirstBytes) {
    using C = PictureContent;
    const Rgba serverBlue{30, 144, 255, 255}, gifFirstFrame{255, 0, 0, 255}, jpegGrey{128, 128, 128, 255};
    struct Case {
        std::string name;
        std::string bytes;
        PictureContent content;
        int width = 0, height = 0;
        Rgba everyPixel{};
    } cases[] = {
        {"png", served("/png/3x2"), C::Raster, 3, 2, serverBlue},
        {"widest png", served("/png/4096x1"), C::Raster, 4096, 1, serverBlue},
        {"tallest png", served("/png/1x4096"), C::Raster, 1, 4096, serverBlue},
        {"gif, first of two frames", served("/gif"), C::Raster, 3, 2, gifFirstFrame},
        {"jpeg", served("/jpeg"), C::Raster, 16, 8, jpegGrey},
        {"png one too wide", served("/png/4097x1"), C::CannotDecode},
        {"png one too tall", served("/png/1x4097"), C::CannotDecode},
        {"png claiming 5000x10", served("/png-declared/5000x10"), C::CannotDecode},
        {"png claiming 10x5000", served("/png-declared/10x5000"), C::CannotDecode},
        {"truncated png", served("/png-truncated"), C::CannotDecode},
        {"png signature alone", "\x89PNG\r\n\x1a\n", C::CannotDecode},
        {"gif signature alone", "GIF89a", C::CannotDecode},
        {"jpeg signature alone", "\xFF\xD8\xFF", C::CannotDecode},
        {"svg", served("/svg"), C::NotRaster},
        {"html", served("/html"), C::NotRaster},
        {"nothing", "", C::NotRaster},
        {"text", "snow on the track", C::NotRaster},
        {"bmp", tinyBmp(), C::NotRaster},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedPicture d = decodePicture(c.bytes);
        EXPECT_EQ(d.content, c.content);
        // Rows that are not Raster leave size and colour at their defaults, so they must end here.
        if (c.content != C::Raster) {
            EXPECT_FALSE(d.picture);
            continue;
        }
        ASSERT_TRUE(d.picture);
        EXPECT_EQ(d.picture->width, c.width);
        EXPECT_EQ(d.picture->height, c.height);
        ASSERT_EQ(d.picture->rgba.size(), std::size_t(c.width) * c.height * 4);
        int wrong = 0;
        // i % 4 picks the channel: byte 5 is the green of the second pixel. A difference of 1 is
        // allowed, and misses are counted so that a wrong picture gives one failure instead of
        // thousands.
        for (std::size_t i = 0; i < d.picture->rgba.size(); ++i)
            wrong += std::abs(d.picture->rgba[i] - c.everyPixel[i % 4]) > 1;
        EXPECT_EQ(wrong, 0) << "channel values differing from the expected colour";
    }
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

TEST(PictureDecoder, APictureLargerThanItCanShowIsScaledDownToFitKeepingItsShape) {
    struct Case {
        const char* path;
        // The longer side sets the scale: 300x4000 into 1024 gives a width of 300 * 1024 / 4000 =
        // 76.8, rounded to 77.
        int fitSide, width, height;
    } cases[] = {
        {"/png/2048x1024", 1024, 1024, 512},
        {"/png/300x4000", 1024, 77, 1024},
        {"/png/300x200", 1024, 300, 200},  // fits: untouched
        {"/png/300x200", 0, 300, 200},     // no limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DecodedPicture d = decodePicture(served(c.path), c.fitSide);
        ASSERT_EQ(d.content, PictureContent::Raster);
        EXPECT_EQ(d.picture->width, c.width);
        EXPECT_EQ(d.picture->height, c.height);
        // A solid picture stays that colour when averaged down.
        EXPECT_EQ(d.picture->rgba[0], 30);
        EXPECT_EQ(d.picture->rgba[2], 255);
        EXPECT_EQ(d.picture->rgba.back(), 255);
    }
}

TEST(PictureDecoder, ScalingDownWeighsColoursByTheirCover) {
    // Two pixels side by side, opaque red and fully transparent green: one pixel of half-cover red.
    auto wide = std::make_shared<Picture>();
    wide->width = 2;
    wide->height = 1;
    wide->rgba = {255, 0, 0, 255, 0, 255, 0, 0};
    PicturePtr one = fitPicture(wide, 1);
    ASSERT_EQ(one->width, 1);
    // Alpha averages to 127.5, stored as 128. Weighted by alpha, the transparent green adds
    // nothing and red stays 255; a plain average would give 128, 128, 0.
    EXPECT_EQ(one->rgba, (std::vector<std::uint8_t>{255, 0, 0, 128}));
}

}  // namespace
}  // namespace fw
