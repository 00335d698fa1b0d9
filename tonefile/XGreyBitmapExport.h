#pragma once

#include <cstdint>
#include <vector>

#include "tonefile/XToneDataReader.h"

class XRaster;
class XSetStream;

// An 8-bit grey bitmap (BMP with a palette of 256 greys) of an image item's
// ink samples turned back into grey: the first byte s of each pixel becomes
// 255 - s. As a sink of XToneDataReader it converts the rows while they are
// inflated, so only the bitmap's own rows are held, once.
class XGreyBitmapExport : public XToneImageSink {
  public:
    static constexpr int32_t kHeaderSize = 14 + 40 + 256 * 4;

    void Begin(const XToneImageItem& image) override;
    void Row(int32_t r, const uint8_t* row) override;
    // Takes the raster's ink samples (the fourth channel) at once.
    void Take(const XRaster& raster);
    // The resolution the header stores; 0 (none) until set.
    void SetPixelsPerMetre(int32_t value) { pixelsPerMetre = value; }

    bool HasPixels() const { return !rows.empty(); }
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    // The bytes of the whole file.
    int64_t FileSize() const;

    // Writes the file: headers, palette and the rows from the bottom up.
    // Raises kBadAccess, before writing anything, when the sizes do not fit
    // the bitmap's fields or the rows held do not match them.
    void Write(XSetStream& stream) const;

  private:
    int32_t width = 0;
    int32_t height = 0;
    int64_t rowBytes = 0;  // width rounded up to 4
    uint32_t pixelBytes = 0;
    bool transposed = false;
    int32_t pixelsPerMetre = 0;
    std::vector<uint8_t> rows;  // as stored in the file: bottom row first
};
