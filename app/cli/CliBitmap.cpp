#include "app/cli/CliBitmap.h"

#include <memory>

#include "app/cli/CliSupport.h"
#include "imaging/XRaster.h"
#include "tonefile/XFile.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XStream.h"
#include "tonefile/XToneDataExport.h"

namespace cli {

namespace {

void PutLE(std::vector<uint8_t>& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> GreyBitmap(const uint8_t* first, int32_t width, int32_t height,
                                int32_t pixelStep, int32_t rowStep, int32_t pixelsPerMetre) {
    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(height);
    const uint32_t rowBytes = (w + 3) & ~3u;
    const uint32_t paletteBytes = 256 * 4;
    const uint32_t offset = 14 + 40 + paletteBytes;
    std::vector<uint8_t> bytes;
    bytes.reserve(offset + static_cast<size_t>(rowBytes) * h);
    bytes.push_back('B');
    bytes.push_back('M');
    PutLE(bytes, offset + rowBytes * h, 4);
    PutLE(bytes, 0, 4);  // reserved
    PutLE(bytes, offset, 4);
    PutLE(bytes, 40, 4);
    PutLE(bytes, w, 4);
    PutLE(bytes, h, 4);
    PutLE(bytes, 1, 2);  // planes
    PutLE(bytes, 8, 2);  // bits per pixel
    PutLE(bytes, 0, 4);  // uncompressed
    PutLE(bytes, rowBytes * h, 4);
    PutLE(bytes, static_cast<uint32_t>(pixelsPerMetre), 4);
    PutLE(bytes, static_cast<uint32_t>(pixelsPerMetre), 4);
    PutLE(bytes, 256, 4);
    PutLE(bytes, 0, 4);
    for (uint32_t i = 0; i < 256; ++i) PutLE(bytes, i | i << 8 | i << 16, 4);
    for (uint32_t y = h; y-- > 0;) {
        const uint8_t* row = first + static_cast<ptrdiff_t>(y) * rowStep;
        for (uint32_t x = 0; x < w; ++x) {
            bytes.push_back(static_cast<uint8_t>(255 - row[static_cast<ptrdiff_t>(x) * pixelStep]));
        }
        for (uint32_t x = w; x < rowBytes; ++x) bytes.push_back(0);
    }
    return bytes;
}

std::vector<uint8_t> GreyBitmap(const XRaster& raster, int32_t pixelsPerMetre) {
    return GreyBitmap(raster.origin + raster.channelOffset[3], raster.Width(), raster.Height(),
                      raster.pixelStep, raster.rowStep, pixelsPerMetre);
}

int32_t PixelsPerMetre(int32_t dotsPerInch) {
    return static_cast<int32_t>((static_cast<int64_t>(dotsPerInch) * 10000 + 127) / 254);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::unique_ptr<XFile> target(NewFile(path));
    WriteReplacing(*target, [&bytes](XFile& written) {
        XSetStream stream(written);
        stream.PutBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
        stream.Flush();
        stream.Stream().SetLength(stream.Position());
    });
}

}  // namespace cli
