// libFuzzer harness of the PNG import as the native program runs it: the
// program's own header walk and check, then libpng's decoding into ink.
// The program's own streaming decoder, which stands in for the platform's on
// large images, reads every input too: it must read what the check accepts,
// refuse what it refuses, and give exactly libpng's ink. Every input is a
// whole file, served from memory. Built and run by scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "MemoryFile.h"
#include "framework/XError.h"
#include "imaging/XImage.h"
#include "tonefile/XImageDecoder.h"
#include "tonefile/XPngRowDecoder.h"
#include "tonefile/libpng/PPngDecoder.h"

namespace {

// The import command refuses larger images; the harness keeps its memory small too.
constexpr int64_t kMostPixels = 1 << 22;

enum Outcome { kRead, kRefused, kNoMemory };

Outcome ReadInk(XImageDecoder::Factory factory, XFile& file, XImage& image) {
    std::unique_ptr<XImageDecoder> decoder(factory(file));
    try {
        return decoder->ReadInk(image) ? kRead : kRefused;
    } catch (const XError& error) {
        if (error.code != XError::kNoMemory) std::abort();
        return kNoMemory;
    }
}

bool SameInk(const XImage& a, const XImage& b) {
    if (a.bounds != b.bounds) return false;
    for (int32_t y = 0; y < a.Height(); y++) {
        if (std::memcmp(a.PixelAt(0, y), b.PixelAt(0, y), static_cast<size_t>(a.Width())) != 0) {
            return false;
        }
    }
    return true;
}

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
    XImage byLibpng;
    XImage byStream;
    const Outcome libpng = ReadInk(&PPngDecoder::Make, file, byLibpng);
    const Outcome stream = ReadInk(&XPngRowDecoder::Make, file, byStream);
    // What the program's check accepts, both decoders read; what it
    // refuses, the streaming decoder refuses as well.
    if (checked && (libpng == kRefused || stream == kRefused)) std::abort();
    if (!checked && stream == kRead) std::abort();
    if (libpng == kRead && byLibpng.bounds != XRect(0, 0, width, height)) std::abort();
    if (libpng == kRead && stream == kRead && !SameInk(byLibpng, byStream)) std::abort();
    return 0;
}
