/*
 * Builds an 8-bit grey BMP in memory and writes it out. Begin sizes and zeroes the pixel store,
 * and Row fills it with inverted ink samples; Take drives both from a raster. Write then emits the
 * headers, a 256-grey palette and the stored rows. The store is kept in file order, bottom image
 * row first, with each row padded to a multiple of four bytes.
 */
#include "tonefile/XGreyBitmapExport.h"

#include "framework/XError.h"
#include "framework/XProgress.h"
#include "imaging/XRaster.h"
#include "tonefile/XSetStream.h"

constexpr int32_t XGreyBitmapExport::kHeaderSize;

namespace {

constexpr int64_t kLargestFile = UINT32_MAX;

// Writes count bytes of value, least significant first, and moves the caller's pointer past them;
// value 8 with count 2 gives 08 00.
void PutLE(uint8_t*& out, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) *out++ = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void XGreyBitmapExport::Begin(const XToneImageItem& image) {
    width = image.width;
    height = image.height;
    pixelBytes = image.pixelBytes;
    transposed = image.transposed != 0;
    // Rounds up to a multiple of four in 64 bits, so a width of 5 gives 8 and a width near
    // INT32_MAX cannot overflow.
    rowBytes = (static_cast<int64_t>(width) + 3) & ~int64_t(3);
    // Cleared before the checks, so a refused image leaves HasPixels false.
    rows.clear();
    if (width <= 0 || height <= 0 || pixelBytes == 0 ||
        kHeaderSize + rowBytes * height > kLargestFile) {
        throw XError(XError::kBadAccess);
    }
    rows.assign(static_cast<size_t>(rowBytes * height), 0);
    // A transposed item delivers one stored row per image column, so it takes width steps.
    ProgressBegin(transposed ? width : height);
}

void XGreyBitmapExport::Row(int32_t r, const uint8_t* row) {
    if (transposed) {
        // Stored row r is image column r, from the top.
        if (r < 0 || r >= width) throw XError(XError::kBadAccess);
        // Starts at the top image row, which sits last in the store, and steps back one row per
        // sample, so sample y lands in image row y.
        uint8_t* out = rows.data() + static_cast<size_t>(rowBytes) * (height - 1) + r;
        for (int32_t y = 0; y < height; ++y, out -= rowBytes) *out = 255 - row[y * pixelBytes];
    } else {
        if (r < 0 || r >= height) throw XError(XError::kBadAccess);
        uint8_t* out = rows.data() + static_cast<size_t>(rowBytes) * (height - 1 - r);
        for (int32_t x = 0; x < width; ++x) out[x] = 255 - row[x * pixelBytes];
    }
    ProgressStep();
}

void XGreyBitmapExport::Take(const XRaster& raster) {
    XToneImageItem image;
    image.width = raster.Width();
    image.height = raster.Height();
    image.pixelBytes = static_cast<uint32_t>(raster.pixelStep);
    Begin(image);
    for (int32_t y = 0; y < height; ++y) {
        Row(y,
            raster.origin + raster.channelOffset[3] + static_cast<ptrdiff_t>(y) * raster.rowStep);
    }
}

int64_t XGreyBitmapExport::FileSize() const {
    return kHeaderSize + rowBytes * height;
}

void XGreyBitmapExport::Write(XSetStream& stream) const {
    const int64_t pixelSize = rowBytes * height;
    // A Write before a successful Begin is refused too, because rows.size() must equal the padded
    // size.
    if (width <= 0 || height <= 0 || FileSize() > kLargestFile ||
        static_cast<int64_t>(rows.size()) != pixelSize) {
        throw XError(XError::kBadAccess);
    }
    uint8_t head[kHeaderSize];
    uint8_t* out = head;
    *out++ = 'B';
    *out++ = 'M';
    PutLE(out, static_cast<uint32_t>(FileSize()), 4);
    PutLE(out, 0, 4);  // reserved
    PutLE(out, kHeaderSize, 4);
    PutLE(out, 40, 4);
    PutLE(out, static_cast<uint32_t>(width), 4);
    PutLE(out, static_cast<uint32_t>(height), 4);
    PutLE(out, 1, 2);  // planes
    PutLE(out, 8, 2);  // bits per pixel
    PutLE(out, 0, 4);  // uncompressed
    PutLE(out, static_cast<uint32_t>(pixelSize), 4);
    PutLE(out, static_cast<uint32_t>(pixelsPerMetre), 4);
    PutLE(out, static_cast<uint32_t>(pixelsPerMetre), 4);
    PutLE(out, 256, 4);
    PutLE(out, 0, 4);
    // Each entry is blue, green, red and a zero byte, all equal to i, so pixel value i shows grey
    // i.
    for (uint32_t i = 0; i < 256; ++i) PutLE(out, i | i << 8 | i << 16, 4);
    stream.PutBytes(head, kHeaderSize);
    for (int32_t y = 0; y < height; ++y) {
        stream.PutBytes(rows.data() + static_cast<size_t>(rowBytes) * y,
                        static_cast<int32_t>(rowBytes));
        ProgressUpdate();
    }
}
