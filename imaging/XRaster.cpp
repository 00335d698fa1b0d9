/*
 * Sets up strided views of pixel memory and walks them. Set places origin on the top-left pixel
 * even when a step is negative. CopyTo builds a cursor on each raster over their common rectangle
 * and steps the two cursors together, copying one byte per pixel.
 */
#include "imaging/XRaster.h"

void XRaster::Set(void* memory, const XRect& rect, int32_t pixelStep, int32_t rowStep,
                  int32_t pixelBytes) {
    bounds = rect;
    this->pixelStep = pixelStep;
    this->rowStep = rowStep;
    this->pixelBytes = pixelBytes;
    uint8_t* start = static_cast<uint8_t*>(memory);
    if (start && !rect.IsEmpty()) {
        if (rowStep < 0)
            start += static_cast<ptrdiff_t>(rect.Height() - 1) * -static_cast<ptrdiff_t>(rowStep);
        if (pixelStep < 0)
            start += static_cast<ptrdiff_t>(rect.Width() - 1) * -static_cast<ptrdiff_t>(pixelStep);
    }
    origin = start;
}

void XRaster::SetChannels(int32_t first, int32_t second, int32_t third, int32_t fourth) {
    channelOffset[0] = first;
    channelOffset[1] = second;
    channelOffset[2] = third;
    channelOffset[3] = fourth;
}

void XRaster::CopyTo(XRaster& target) const {
    XRect common = bounds;
    // When the bounds do not meet, nothing is copied. Both cursors are built on the same
    // rectangle, so their loops cover the same number of pixels.
    if (!common.Intersect(target.bounds)) return;
    XRasterCursor from(*this, common);
    XRasterCursor to(target, common);
    const int32_t width = common.Width();
    const int32_t height = common.Height();
    const int32_t fromChannel = channelOffset[3];
    const int32_t toChannel = target.channelOffset[3];
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Only the byte at each raster's fourth channel offset is copied; the target's other
            // bytes keep their values.
            to.Pixel()[toChannel] = from.Pixel()[fromChannel];
            from.NextPixel();
            to.NextPixel();
        }
        from.NextRow();
        to.NextRow();
    }
}

XRasterCursor::XRasterCursor(const XRaster& raster, const XRect& clip) : XRaster(raster) {
    bounds.Intersect(clip);
    if (raster.origin && !bounds.IsEmpty()) {
        // Moves origin to the clipped top-left pixel so that stepping starts there. If the clip
        // misses the raster, origin keeps the raster's value and bounds are empty.
        origin = raster.PixelAt(bounds.left, bounds.top);
    }
    rowStart = origin;
    current = origin;
}
