// libFuzzer harness of the BMP reader: every input is a whole file, served
// from memory. Built and run by scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "MemoryFile.h"
#include "framework/XError.h"
#include "imaging/XImage.h"
#include "tonefile/XBitmapReader.h"

namespace {

// The import command refuses larger images; the harness keeps its memory small too.
constexpr int64_t kMostPixels = 1 << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    MemoryFile file(data, static_cast<int32_t>(size));
    int32_t width = 0, height = 0, bits = 0, ppm = 0;
    GetBitmapInfo(width, height, bits, ppm, file);
    if (static_cast<int64_t>(width) * height > kMostPixels) return 0;
    const bool readable = IsReadableBitmap(file);
    for (uint8_t request : {kBitmapColour, kBitmapGrey, kBitmapInk}) {
        XImage image;
        try {
            const bool read = ReadBitmap(image, file, request);
            // Only the three-byte image can be too large where the check said yes.
            if (read != readable && (request != kBitmapColour || read)) std::abort();
            if (read && image.bounds != XRect(0, 0, width, height)) std::abort();
        } catch (const XError& error) {
            if (error.code != XError::kNoMemory) std::abort();
        }
    }
    return 0;
}
