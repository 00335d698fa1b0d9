// libFuzzer harness of the tone data reader: every input is a whole tone
// data file, served from memory, read as inspect reads it and as extract
// turns an image into a grey bitmap. Built and run by scripts/fuzz.sh, whose
// memory limit makes any image that inflates beyond its promise a failure.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "MemoryFile.h"
#include "framework/XError.h"
#include "tonefile/XGreyBitmapExport.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XToneDataReader.h"
#include "tonefile/XToneLimits.h"

namespace {

// A file whose written bytes are only counted; the bitmap's first bytes are
// kept to check its header.
class CountingStream : public XStream {
  public:
    explicit CountingStream(uint8_t mode) : XStream(mode) {}
    void Write(const void* source, int32_t n) override {
        const int32_t room = n < kKept - position ? n : kKept - position;
        if (room > 0) std::memcpy(head + position, source, static_cast<size_t>(room));
        position += n;
        if (position > length) length = position;
    }
    void SetPosition(int32_t offset) override { position = offset; }
    int32_t GetPosition() override { return position; }
    void SetLength(int32_t newLength) override { length = newLength; }
    int32_t GetLength() override { return length; }

    static constexpr int32_t kKept = 64;
    uint8_t head[kKept] = {};
    int32_t position = 0;
    int32_t length = 0;
};

class CountingFile : public XFile {
  public:
    XStream* OpenStream(uint8_t mode) override {
        stream = new CountingStream(mode);
        return stream;
    }
    CountingStream* stream = nullptr;  // owned by the XSetStream
};

// Extract holds the bitmap of an image once; the harness keeps that small,
// as the command line would for a small file, and leaves larger images to
// the reader's own checks.
constexpr int64_t kMostPixels = 1 << 24;

class SmallBitmap : public XGreyBitmapExport {
  public:
    void Begin(const XToneImageItem& image) override {
        if (static_cast<int64_t>(image.width) * image.height > kMostPixels) {
            throw XError(XError::kNoMemory);
        }
        XGreyBitmapExport::Begin(image);
    }
};

uint32_t LittleEndian32(const uint8_t* p) {
    return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    MemoryFile file(data, static_cast<int32_t>(size));
    try {
        XToneDataReader reader(file, false);
    } catch (const XError&) {
    }
    for (uint32_t id : {111u, 112u}) {
        SmallBitmap bitmap;
        try {
            XToneDataReader reader(file, id, bitmap);
        } catch (const XError&) {
            continue;
        }
        if (!bitmap.HasPixels()) continue;
        const int64_t largest =
            id == 112 ? XToneLimits::kLargestThumbnailSide : XToneLimits::kLargestSide;
        if (bitmap.Width() > largest || bitmap.Height() > largest) std::abort();
        CountingFile out;
        {
            XSetStream stream(out);
            bitmap.Write(stream);
            stream.Flush();
            // The header claims exactly the bytes written.
            if (stream.Position() != bitmap.FileSize()) std::abort();
            if (LittleEndian32(out.stream->head + 2) != bitmap.FileSize()) std::abort();
            if (LittleEndian32(out.stream->head + 18) != static_cast<uint32_t>(bitmap.Width()))
                std::abort();
            if (LittleEndian32(out.stream->head + 22) != static_cast<uint32_t>(bitmap.Height()))
                std::abort();
        }
    }
    return 0;
}
