// libFuzzer harness of the PNG import as the native program runs it: the
// program's own header walk and check, then libpng's decoding into ink.
// Every input is a whole file, served from memory. Built and run by
// scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "MemoryFile.h"
#include "framework/XError.h"
#include "imaging/XImage.h"
#include "tonefile/XImageDecoder.h"
#include "tonefile/libpng/PPngDecoder.h"

namespace {

// The import command refuses larger images; the harness keeps its memory small too.
constexpr int64_t kMostPixels = 1 << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    XImageDecoder::SetPngFactory(&PPngDecoder::Make);
    MemoryFile file(data, static_cast<int32_t>(size));
    std::unique_ptr<XImageDecoder> decoder(XImageDecoder::New(file));
    if (!decoder) return 0;
    int32_t width = 0, height = 0, ppm = 0;
    if (!decoder->ReadHeader(width, height, ppm)) return 0;
    if (static_cast<int64_t>(width) * height > kMostPixels) return 0;
    const bool checked = decoder->Check();
    XImage image;
    try {
        const bool read = decoder->ReadInk(image);
        // What the program's check accepts, libpng decodes.
        if (checked && !read) std::abort();
        if (read && image.bounds != XRect(0, 0, width, height)) std::abort();
    } catch (const XError& error) {
        if (error.code != XError::kNoMemory) std::abort();
    }
    return 0;
}
