/*
 * Checks decodePicture from the outside: how it sorts bytes into raster, undecodable and not
 * raster, how it scales a picture to fit, and how much memory it takes. Sample files come from the
 * shared test server or are built in memory by the PNG helpers. PNG pixels are compared with those
 * of stb_image, compiled privately into this program, so that an error in the decoder is not
 * repeated in the expected values. The last tests first prove that the zero-filled stream really
 * inflates as claimed, then use such data against the decoder.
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

// A wrong status does not stop the test here; it is reported with its path, and the caller then
// works on whatever body came.
std::string served(const std::string& path) {
    auto reply = testing::netServer().server->get(path);
    EXPECT_EQ(reply.status, 200) << path;
    return reply.body;
}

// A valid 1x1 24-bit BMP: a raster format, but not one a feed may carry.
std::string tinyBmp() {
    // The file is 58 bytes: a 14-byte file header, a 40-byte info header and one 4-byte row, so
    // the pixels start at offset 54.
    std::string b = "BM";
    // BMP numbers are stored low byte first: 58 becomes 3A 00 00 00.
    auto le32 = [&b](unsigned v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    le32(58), le32(0), le32(54);
    // The fourth value packs two 16-bit fields into one write: 1 plane in the low half, 24 bits
    // per pixel in the high half.
    le32(40), le32(1), le32(1), le32(1 | (24u << 16)), le32(0), le32(4), le32(2835), le32(2835), le32(0), le32(0);
    // One red pixel as blue, green, red, plus a byte that pads the row to a multiple of four. The
    // length is given because the literal starts with a zero byte.
    b += std::string("\x00\x00\xff\x00", 4);
    return b;
}

TEST(PictureDecoder, SortsContentByItsFirstBytes) {
    using C = PictureContent;
    const Rgba serverBlue{30, 144, 255, 255}, gifFirstFrame{255, 0, 0, 255}, jpegGrey{128, 128, 128, 255};
    // A known signature decides between the two failures: "GIF89a" alone is CannotDecode, while a
    // BMP, text or no bytes at all are NotRaster. A side of 4096 still decodes and 4097 does not.
    // Size and colour are left at their defaults where no picture is expected.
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
        // A refused picture comes without pixels, and the checks further down would dereference
        // it.
        if (c.content != C::Raster) {
            EXPECT_FALSE(d.picture);
            continue;
        }
        ASSERT_TRUE(d.picture);
        EXPECT_EQ(d.picture->width, c.width);
        EXPECT_EQ(d.picture->height, c.height);
        ASSERT_EQ(d.picture->rgba.size(), std::size_t(c.width) * c.height * 4);
        // Mismatches are added up so that a bad picture gives one failure, not up to 16384 for the
        // 4096x1 one. A channel may be off by 1, which leaves room for JPEG's lossy coding.
        int wrong = 0;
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
    // The longer side shrinks to fitSide and the other follows, rounded to nearest: 300 x 1024 /
    // 4000 is 76.8, so 77.
    struct Case {
        const char* path;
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
        // The last byte is the alpha of the last pixel, so this also reaches the far end of the
        // buffer.
        EXPECT_EQ(d.picture->rgba.back(), 255);
    }
}

TEST(PictureDecoder, ScalingDownWeighsColoursByTheirCover) {
    // Two pixels side by side, opaque red and fully transparent green: one pixel of half-cover red.
    auto wide = std::make_shared<Picture>();
    wide->width = 2;
    wide->height = 1;
    // Colours are weighted by alpha: red is (255 x 255 + 0 x 0) / 255 = 255, and alpha is 255 / 2
    // = 127.5, rounded to 128. A plain average would give a murky 128, 128, 0 and let the
    // invisible green show.
    wide->rgba = {255, 0, 0, 255, 0, 255, 0, 0};
    PicturePtr one = fitPicture(wide, 1);
    ASSERT_EQ(one->width, 1);
    EXPECT_EQ(one->rgba, (std::vector<std::uint8_t>{255, 0, 0, 128}));
}

}  // namespace
}  // namespace fw

// stb_image's PNG reader, compiled here on its own: a second opinion on the pixels libpng gives.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <zlib.h>

#include "tests/net/TestPng.h"

namespace fw {
namespace {

// Returns the pixels as 8-bit RGBA, or an empty vector if stb_image cannot read the file. The
// pixels are copied out because stb_image's own buffer has to be freed with stbi_image_free.
std::vector<std::uint8_t> stbReference(const std::string& png) {
    int w = 0, h = 0, n = 0;
    // The final 4 asks for four channels whatever the file holds; `n` receives the file's own
    // count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()), &w, &h, &n, 4);
    if (!pixels) return {};
    std::vector<std::uint8_t> rgba(pixels, pixels + std::size_t(w) * h * 4);
    stbi_image_free(pixels);
    return rgba;
}

TEST(PictureDecoder, EveryKindOfPngDecodesToTheSamePixelsAsWithStbImage) {
    using P = testing::NoisePng;
    // Colour numbers are PNG's: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA. Transparency
    // is paired with 0, 2 and 3 alone, since PNG forbids a tRNS chunk where there is an alpha
    // channel. The interlaced sizes are chosen to be awkward: 37x29 does not divide into the 8x8
    // pattern, and 1x1 leaves six of the seven passes empty.
    const P cases[] = {
        {.depth = 1, .colour = 0},
        {.depth = 2, .colour = 0, .transparency = true},
        {.depth = 4, .colour = 0},
        {.depth = 8, .colour = 0, .transparency = true},
        {.depth = 16, .colour = 0, .transparency = true},
        {.depth = 8, .colour = 4},
        {.depth = 16, .colour = 4},
        {.depth = 8, .colour = 2},
        {.depth = 8, .colour = 2, .transparency = true},
        {.depth = 16, .colour = 2, .transparency = true},
        {.depth = 8, .colour = 6},
        {.depth = 16, .colour = 6},
        {.depth = 1, .colour = 3},
        {.depth = 2, .colour = 3, .transparency = true},
        {.depth = 4, .colour = 3},
        {.depth = 8, .colour = 3, .transparency = true},
        {.width = 37, .height = 29, .depth = 8, .colour = 2, .interlaced = true},
        {.width = 37, .height = 29, .depth = 2, .colour = 3, .interlaced = true, .transparency = true},
        {.width = 37, .height = 29, .depth = 16, .colour = 0, .interlaced = true},
        {.width = 1, .height = 1, .depth = 16, .colour = 6, .interlaced = true},
        {.width = 3, .height = 2, .depth = 4, .colour = 0, .interlaced = true, .transparency = true},
    };
    for (const P& c : cases) {
        SCOPED_TRACE("colour " + std::to_string(c.colour) + ", depth " + std::to_string(c.depth) +
                     (c.interlaced ? ", interlaced" : "") + (c.transparency ? ", tRNS" : "") + ", " +
                     std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string png = testing::noisePng(c);
        const std::vector<std::uint8_t> expected = stbReference(png);
        // Without this stop, a faulty test file would look like a fault in the decoder.
        ASSERT_FALSE(expected.empty()) << "the reference could not read the test's own file";
        DecodedPicture d = decodePicture(png);
        ASSERT_EQ(d.content, PictureContent::Raster);
        EXPECT_EQ(d.picture->width, c.width);
        EXPECT_EQ(d.picture->height, c.height);
        // PNG is lossless, so no tolerance is given. Comparing inside EXPECT_TRUE keeps a failure
        // from printing both pixel buffers.
        EXPECT_TRUE(d.picture->rgba == expected) << "the pixels differ from stb_image's";
    }
}

TEST(PictureDecoder, TheTestsBombInflatesToWhatItSays) {
    const std::string stream = testing::zerosStream(3);
    // 4 MiB for an expected 3 MiB, so that a stream somewhat too long shows up as a wrong size.
    std::vector<unsigned char> out(4 << 20);
    // Goes in as the buffer's capacity and comes back as the number of bytes inflated.
    uLongf size = static_cast<uLongf>(out.size());
    ASSERT_EQ(uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size())), Z_OK);
    EXPECT_EQ(size, 3u << 20);
    EXPECT_EQ(std::count(out.begin(), out.begin() + size, 0), std::ptrdiff_t(size));
    // Deflate shrinks zeros by at most about 1030 to 1, so 3 MiB takes some 3 KB, well under this
    // bound of 8192 bytes.
    EXPECT_LT(stream.size(), 8u << 10) << "about a thousandth";
}

TEST(PictureDecoder, DataThatDoesNotEndWithTheDeclaredImageIsRefusedUninflated) {
    // 16384 bytes, the size of the decoded RGBA picture in each case, however much data the file
    // carries.
    const std::size_t picture = 64 * 64 * 4;
    // Each refusal sits one byte either side of a file that decodes. Interlaced files get their
    // own three cases, because their seven passes add up to a different data length than plain
    // rows do.
    struct Case {
        const char* name;
        std::string png;
        PictureContent content;
    } cases[] = {
        {"exactly the image", testing::noisePng({.width = 64, .height = 64, .colour = 6}), PictureContent::Raster},
        {"a byte short", testing::noisePng({.width = 64, .height = 64, .colour = 6, .dataBeyondImage = -1}),
         PictureContent::CannotDecode},
        {"a byte more", testing::noisePng({.width = 64, .height = 64, .colour = 6, .dataBeyondImage = 1}),
         PictureContent::CannotDecode},
        {"interlaced, exactly", testing::noisePng({.width = 64, .height = 64, .colour = 6, .interlaced = true}),
         PictureContent::Raster},
        {"interlaced, a byte short",
         testing::noisePng({.width = 64, .height = 64, .colour = 6, .interlaced = true, .dataBeyondImage = -1}),
         PictureContent::CannotDecode},
        {"interlaced, a byte more",
         testing::noisePng({.width = 64, .height = 64, .colour = 6, .interlaced = true, .dataBeyondImage = 1}),
         PictureContent::CannotDecode},
        {"7 GiB more, in 7 MB", testing::pngBomb(7 * 1024), PictureContent::CannotDecode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The declared size is the same even for the bomb, so it cannot tell a bomb from an honest
        // file; the decoder has to notice the surplus data itself.
        EXPECT_EQ(declaredPictureBytes(c.png), picture);
        // The lower bound below makes sure that the count includes the picture's own buffer, for
        // refused files too, so that the upper bound means something.
        DecodeCost cost;
        DecodedPicture d = decodePicture(c.png, 0, &cost);
        EXPECT_EQ(d.content, c.content);
        // The picture's 16 KB, libpng's rows and its inflater's window: never the data's size.
        EXPECT_GE(cost.peakBytes, picture);
        // 278528 bytes at most, the same for the 7 GiB case as for the one that is a byte short.
        EXPECT_LE(cost.peakBytes, picture + 256 * 1024);
    }
}

}  // namespace
}  // namespace fw
