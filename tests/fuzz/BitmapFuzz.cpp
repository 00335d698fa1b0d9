// libFuzzer harness of the BMP reader: every input is a whole file, served
// from memory. Built and run by scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/XError.h"
#include "imaging/XImage.h"
#include "tonefile/XBitmapReader.h"
#include "tonefile/XFile.h"
#include "tonefile/XStream.h"

namespace {

// The import command refuses larger images; the harness keeps its memory small too.
constexpr int64_t kMostPixels = 1 << 22;

class MemoryStream : public XStream {
  public:
    MemoryStream(const uint8_t* data, int32_t size) : data(data), size(size) {}
    void Read(void* destination, int32_t n) override {
        const int32_t held = n < size - position ? n : size - position;
        if (held > 0) std::memcpy(destination, data + position, static_cast<size_t>(held));
        position += held > 0 ? held : 0;
    }
    void SetPosition(int32_t offset) override { position = offset < size ? offset : size; }
    int32_t GetPosition() override { return position; }
    int32_t GetLength() override { return size; }

  private:
    const uint8_t* data;  // not owned
    int32_t size;
    int32_t position = 0;
};

class MemoryFile : public XFile {
  public:
    MemoryFile(const uint8_t* data, int32_t size) : data(data), size(size) {}
    XStream* OpenStream(uint8_t) override { return new MemoryStream(data, size); }

  private:
    const uint8_t* data;  // not owned
    int32_t size;
};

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
