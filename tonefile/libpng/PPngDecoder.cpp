#include "tonefile/libpng/PPngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <exception>

#include "tonefile/XBuffer.h"
#include "tonefile/XGetStream.h"

namespace {

// One libpng read. libpng reports failures by jumping back to the setjmp of
// the call that is running; every such call sits alone in a member function
// below that holds no object with a destructor, and errors of the file layer
// raised while libpng reads are kept and thrown again once libpng is left.
class LibPngRead {
  public:
    explicit LibPngRead(XGetStream& stream) : stream(stream), length(stream.Length()) {}
    LibPngRead(const LibPngRead&) = delete;
    LibPngRead& operator=(const LibPngRead&) = delete;
    ~LibPngRead() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }

    // Reads the header and prepares the row transformations: none but
    // little-endian 16-bit samples. False when libpng refuses the file, or
    // finds other pixels than the program's own reading of the header did
    // (the file changed meanwhile).
    bool Begin(const XPngHeader& header, XPngSamples& samples) {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
        if (!png) return false;
        info = png_create_info_struct(png);
        if (!info) return false;
        if (setjmp(png_jmpbuf(png))) return false;
        png_set_read_fn(png, this, OnRead);
        // The program reads what it needs of the chunks itself; libpng keeps
        // only what decoding the pixels takes, and an ancillary chunk with a
        // bad CRC is damage too.
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_ERROR_QUIT);
        png_read_info(png, info);
        const int depth = png_get_bit_depth(png, info);
        const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
        if (png_get_image_width(png, info) != static_cast<png_uint_32>(header.width) ||
            png_get_image_height(png, info) != static_cast<png_uint_32>(header.height) ||
            depth != header.depth || png_get_color_type(png, info) != header.colourType ||
            interlaced != header.interlaced) {
            return false;
        }
        if (depth == 16) png_set_swap(png);
        png_read_update_info(png, info);
        samples.depth = depth;
        switch (png_get_color_type(png, info)) {
            case PNG_COLOR_TYPE_GRAY:
                samples.order = XPngSamples::kGrey;
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                samples.order = XPngSamples::kGreyAlpha;
                break;
            case PNG_COLOR_TYPE_PALETTE:
                samples.order = XPngSamples::kIndexed;
                break;
            case PNG_COLOR_TYPE_RGB:
                samples.order = XPngSamples::kRgb;
                break;
            case PNG_COLOR_TYPE_RGB_ALPHA:
                samples.order = XPngSamples::kRgba;
                break;
            default:
                return false;
        }
        rowBytes = png_get_rowbytes(png, info);
        return true;
    }

    bool Row(uint8_t* row) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_read_row(png, row, nullptr);
        return true;
    }

    // Reads the chunks after the image data up to IEND.
    bool End() {
        if (setjmp(png_jmpbuf(png))) return false;
        png_read_end(png, nullptr);
        return true;
    }

    // Throws the file layer's error that stopped libpng, if one did.
    void ThrowKept() {
        if (kept) std::rethrow_exception(kept);
    }

    size_t RowBytes() const { return rowBytes; }

  private:
    static void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    static void OnWarning(png_structp, png_const_charp) {}

    static void OnRead(png_structp png, png_bytep data, size_t count) {
        LibPngRead* read = static_cast<LibPngRead*>(png_get_io_ptr(png));
        if (!read->Fill(data, count)) png_error(png, "read");
    }

    bool Fill(uint8_t* data, size_t count) {
        if (count > static_cast<size_t>(length - stream.Position())) return false;
        try {
            stream.GetBytes(data, static_cast<int32_t>(count));
        } catch (...) {
            kept = std::current_exception();
            return false;
        }
        return true;
    }

    XGetStream& stream;
    int32_t length;
    png_structp png = nullptr;  // owned, with info
    png_infop info = nullptr;
    size_t rowBytes = 0;
    std::exception_ptr kept;
};

}  // namespace

XImageDecoder* PPngDecoder::Make(XFile& file) {
    return new PPngDecoder(file);
}

bool PPngDecoder::Decode() {
    XGetStream stream(file);
    LibPngRead read(stream);
    XPngSamples samples;
    const XPngHeader& header = Header();
    if (!read.Begin(header, samples)) {
        read.ThrowKept();
        return false;
    }
    SetSamples(samples);
    XBuffer row(static_cast<int32_t>(read.RowBytes()));
    const int32_t passes = header.interlaced ? XPngHeader::kPassCount : 1;
    for (int32_t pass = 0; pass < passes; pass++) {
        if (header.PassColumns(pass) == 0) continue;
        const int32_t rows = header.PassRows(pass);
        for (int32_t r = 0; r < rows; r++) {
            if (!read.Row(row.Data())) {
                read.ThrowKept();
                return false;
            }
            PutRow(row.Data(), pass, r);
        }
    }
    if (!read.End()) {
        read.ThrowKept();
        return false;
    }
    return true;
}
