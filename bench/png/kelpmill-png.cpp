// kelpmill-png IN.bmp OUT.png: the baseline of kelpmill-bench libpng. Reads
// the bitmap through the same reader as kelpmill-cli make and writes the
// same one-byte pixels as an 8-bit grey PNG with libpng, trying every row
// filter, at compression level 6.

#include <png.h>

#include <cstdio>
#include <memory>

#include "imaging/XImage.h"
#include "tonefile/XBitmapReader.h"
#include "tonefile/XFile.h"
#include "tonefile/posix/PFile.h"

namespace {

// libpng reports errors by jumping back to the setjmp below, which frees the structs, closes the
// file and returns false.
bool WritePng(const XImage& image, const char* path) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // The info struct is only made when the write struct exists, so a failure of either reaches
    // the cleanup branch through the null info.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    const int32_t width = image.bounds.right - image.bounds.left;
    const int32_t height = image.bounds.bottom - image.bounds.top;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // libpng may choose among all row filters for each row; level 6 matches the zlib level of the
    // writer benchmark.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        // The row is width one-byte grey samples; the cast only meets libpng's non-const
        // parameter.
        png_write_row(png, const_cast<png_bytep>(image.PixelAt(0, y)));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

// Exit status 2 means wrong usage, 1 means the input could not be read or the output could not be
// written, and 0 means success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelpmill-png IN.bmp OUT.png\n");
        return 2;
    }
    // The factory is set before XFile::New so that New makes a PFile.
    XFile::SetFactory(&PFile::Make);
    std::unique_ptr<XFile> file(XFile::New());
    file->SetPath(XString(argv[1]));
    XImage image;
    // ReadBitmap can refuse the file by returning false or fail by throwing; both give status 1,
    // with different messages.
    try {
        if (!ReadBitmap(image, *file, kBitmapInk)) {
            std::fprintf(stderr, "kelpmill-png: %s: not a bitmap it reads\n", argv[1]);
            return 1;
        }
    } catch (...) {
        std::fprintf(stderr, "kelpmill-png: %s: cannot be read\n", argv[1]);
        return 1;
    }
    if (!WritePng(image, argv[2])) {
        std::fprintf(stderr, "kelpmill-png: %s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
