#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/XRect.h"

// A strided view of pixel memory. It owns nothing: a raster that views an
// image's memory is valid only while that image is neither re-created nor
// reset. The address of pixel (x, y) is
// origin + (x - bounds.left) * pixelStep + (y - bounds.top) * rowStep.
class XRaster {
  public:
    // Stores the rectangle and the counts and points origin at the top-left
    // pixel: a negative step walks the memory backwards, so the memory
    // pointer is then the start of the last row or pixel. Channel offsets
    // are left as they are.
    void Set(void* memory, const XRect& rect, int32_t pixelStep, int32_t rowStep,
             int32_t pixelBytes);
    void SetChannels(int32_t first, int32_t second, int32_t third, int32_t fourth);

    // Copies the sample at the fourth channel offset of every pixel in the
    // common area of both bounds into the target's fourth channel.
    void CopyTo(XRaster& target) const;

    // The address of pixel (x, y); the caller keeps (x, y) inside bounds.
    uint8_t* PixelAt(int32_t x, int32_t y) const {
        return origin + static_cast<ptrdiff_t>(x - bounds.left) * pixelStep +
               static_cast<ptrdiff_t>(y - bounds.top) * rowStep;
    }
    int32_t Width() const { return bounds.Width(); }
    int32_t Height() const { return bounds.Height(); }

    uint8_t* origin = nullptr;  // pixel (bounds.left, bounds.top); not owned
    XRect bounds;
    int32_t pixelStep = 0;
    int32_t rowStep = 0;
    int32_t pixelBytes = 0;
    int32_t channelOffset[4] = {0, 0, 0, 0};
};

// Walks the part of a raster that lies inside a clip rectangle, row by row
// and pixel by pixel, by adding steps. Its bounds are the raster's bounds
// intersected with the clip (empty when they do not meet).
class XRasterCursor : public XRaster {
  public:
    XRasterCursor(const XRaster& raster, const XRect& clip);
    explicit XRasterCursor(const XRaster& raster) : XRasterCursor(raster, raster.bounds) {}

    uint8_t* Pixel() const { return current; }
    void NextPixel() { current += pixelStep; }
    // Moves to the first pixel of the next row.
    void NextRow() {
        rowStart += rowStep;
        current = rowStart;
    }

  private:
    uint8_t* rowStart;
    uint8_t* current;
};
