#include "platform/net/PngDecoder.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace fw {

namespace {

/// What the reader of one PNG has seen, kept beside libpng's own state.
struct Reading {
    std::string_view bytes;
    std::size_t offset = 0;               ///< for the header's reader: what it has read
    std::vector<png_bytep>* rows = nullptr;  ///< for the picture's: where its rows go
    png_uint_32 width = 0, height = 0;
    bool rgba = false;      ///< the rows come as 8-bit RGBA of the declared size
    bool troubled = false;  ///< libpng warned: the data is damaged or runs on past the image
    bool whole = false;     ///< the end of the file came after the last row
};

Reading& readingOf(png_structp png) { return *static_cast<Reading*>(png_get_error_ptr(png)); }

// Nothing is logged: a damaged picture is an outcome, not news.
[[noreturn]] void leave(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void noteTrouble(png_structp png, png_const_charp) { readingOf(png).troubled = true; }

png_voidp allocate(png_structp png, png_alloc_size_t bytes) {
    return static_cast<DecodeMemory*>(png_get_mem_ptr(png))->allocate(bytes);
}
void release(png_structp png, png_voidp block) { static_cast<DecodeMemory*>(png_get_mem_ptr(png))->release(block); }

void readFromMemory(png_structp png, png_bytep out, png_size_t bytes) {
    Reading& r = readingOf(png);
    if (bytes > r.bytes.size() - r.offset) png_error(png, "truncated");
    std::memcpy(out, r.bytes.data() + r.offset, bytes);
    r.offset += bytes;
}

/// One libpng reader, its allocations counted in the decode's memory.
class Reader {
public:
    Reader(Reading& reading, DecodeMemory& memory) {
        m_png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &reading, leave, noteTrouble, &memory, allocate,
                                         release);
        if (m_png) m_info = png_create_info_struct(m_png);
    }
    ~Reader() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool ready() const { return m_info != nullptr; }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

/// Runs `work`; false when libpng leaves it by its error. libpng leaves by longjmp, so nothing
/// with a destructor may live in the frames it jumps over: only this one and libpng's own.
template <class Work>
bool guarded(png_structp png, Work& work) {
    if (setjmp(png_jmpbuf(png))) return false;
    work();
    return true;
}

void limit(png_structp png) {
    png_set_user_limits(png, MAX_PICTURE_SIDE, MAX_PICTURE_SIDE);
    // Strict where stb_image was: a bad palette or transparency chunk, a palette index past the
    // palette or a wrong checksum refuse the picture.
    png_set_benign_errors(png, 0);
    // Only the chunks that make the pixels are read; the rest are skipped unread, as stb_image
    // skipped them (no colour management, nothing compressed inside them is inflated).
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
}

/// Asks libpng for straight 8-bit RGBA whatever the file holds.
void askForRgba(png_structp png, png_infop info) {
    const int colour = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparency) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (!(colour & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

void onInfo(png_structp png, png_infop info) {
    Reading& r = readingOf(png);
    askForRgba(png, info);
    r.rgba = png_get_image_width(png, info) == r.width && png_get_image_height(png, info) == r.height &&
             png_get_rowbytes(png, info) == std::size_t(r.width) * 4;
    if (!r.rgba) png_error(png, "not the declared picture");
}

void onRow(png_structp png, png_bytep row, png_uint_32 y, int) {
    Reading& r = readingOf(png);
    if (row && y < r.height) png_progressive_combine_row(png, (*r.rows)[y], row);
}

// libpng's own test for "after the last row": every pass done, or every row of the one pass.
void onEnd(png_structp png, png_infop info) {
    Reading& r = readingOf(png);
    r.whole = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ? png_get_current_pass_number(png) > 6
                                                                       : png_get_current_row_number(png) >= r.height;
}

}  // namespace

std::optional<PictureSize> readPngSize(std::string_view bytes, DecodeMemory& memory) {
    Reading reading;
    reading.bytes = bytes;
    Reader reader(reading, memory);
    if (!reader.ready()) return std::nullopt;
    png_set_read_fn(reader.png(), nullptr, readFromMemory);
    auto header = [&] {
        limit(reader.png());
        png_read_info(reader.png(), reader.info());
    };
    if (!guarded(reader.png(), header)) return std::nullopt;
    return PictureSize{static_cast<int>(png_get_image_width(reader.png(), reader.info())),
                       static_cast<int>(png_get_image_height(reader.png(), reader.info()))};
}

std::shared_ptr<Picture> decodePng(std::string_view bytes, DecodeMemory& memory) {
    const std::optional<PictureSize> size = readPngSize(bytes, memory);
    if (!size) return nullptr;
    const std::size_t pixelBytes = std::size_t(size->width) * std::size_t(size->height) * 4;
    const std::size_t rowPointerBytes = std::size_t(size->height) * sizeof(png_bytep);
    if (!memory.take(pixelBytes + rowPointerBytes)) return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->width = size->width;
    picture->height = size->height;
    picture->rgba.resize(pixelBytes);
    std::vector<png_bytep> rows(static_cast<std::size_t>(size->height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = picture->rgba.data() + y * std::size_t(size->width) * 4;

    Reading reading;
    reading.rows = &rows;
    reading.width = static_cast<png_uint_32>(size->width);
    reading.height = static_cast<png_uint_32>(size->height);
    {
        Reader reader(reading, memory);
        // libpng's progressive reader is fed the file a piece at a time and hands over each row as
        // it is inflated. After the last row it inflates one more call's worth, and if anything
        // comes out it stops the stream there and warns: the rest of the data is never inflated,
        // and the warning refuses the picture.
        auto feed = [&] {
            png_set_progressive_read_fn(reader.png(), nullptr, onInfo, onRow, onEnd);
            limit(reader.png());
            constexpr std::size_t PIECE = 64 * 1024;
            auto* data = reinterpret_cast<png_bytep>(const_cast<char*>(bytes.data()));
            for (std::size_t at = 0; at < bytes.size() && !reading.troubled && !reading.whole; at += PIECE)
                png_process_data(reader.png(), reader.info(), data + at, std::min(PIECE, bytes.size() - at));
        };
        if (!reader.ready() || !guarded(reader.png(), feed)) reading.whole = false;
    }
    rows = {};
    memory.giveBack(rowPointerBytes);
    if (reading.whole && !reading.troubled) return picture;
    memory.giveBack(pixelBytes);
    return nullptr;
}

}  // namespace fw
