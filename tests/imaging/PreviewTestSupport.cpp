/*
 * Implements the preview test helpers. RecordingPreview logs each call the model makes and checks
 * every presented pixel against ExpectedPixel. ExpectedPixel recomputes a view pixel from the step
 * and the image rectangle. PatternImage fills a padded one-byte raster with pseudo-random bytes.
 */
#include "PreviewTestSupport.h"

#include "framework/XError.h"

void RecordingPreview::Layout() {
    ++layouts;
    XImagePreview::Layout();
}

void RecordingPreview::CursorChanged() {
    ++cursorChanges;
}

void RecordingPreview::Present(const XRaster& raster, const XRect& rect) {
    presents.push_back(rect);
    // Without an image nothing can be compared, so only the rectangle is logged.
    if (!image) return;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        for (int32_t x = rect.left; x < rect.right; ++x) {
            if (*raster.PixelAt(x, y) != ExpectedPixel(*this, *image, x, y)) ++wrongPixels;
        }
    }
}

void RecordingPreview::Render(XRaster& raster, const XRect& rect) {
    renders.push_back(rect);
    XImagePreview::Render(raster, rect);
}

void RecordingPreview::DiscardCache() {
    ++discards;
    XImagePreview::DiscardCache();
}

void RecordingPreview::AllocateCache(XImage& image, const XRect& rect, bool force) {
    // The area is taken in 64 bits so that a large rectangle cannot overflow before the
    // comparison. Over budget without failOverBudget, the image is left uncreated, which leaves
    // the preview without that cache.
    if (force || int64_t(rect.Width()) * rect.Height() <= cacheBudget) {
        image.Create(rect, 1);
    } else if (failOverBudget) {
        XError::Throw(XError::kNoMemory);
    }
}

uint8_t ExpectedPixel(const XPreview& preview, const XRaster& image, int32_t x, int32_t y,
                      int32_t k) {
    const int64_t step = preview.Step();
    const XRect& at = preview.ImageRect();
    const int64_t sx = (x - at.left) * step;
    const int64_t sy = (y - at.top) * step;
    const int64_t right = int64_t(preview.ImageWidth()) << 16;
    const int64_t bottom = int64_t(preview.ImageHeight()) << 16;
    const int32_t byte = k < image.pixelBytes ? k : image.pixelBytes - 1;
    // Step is a 16.16 count of image pixels per view pixel; at 0x10000 or below, the view pixel
    // takes the image pixel under it.
    if (step <= 0x10000) return image.PixelAt(int32_t(sx >> 16), int32_t(sy >> 16))[byte];
    int64_t w = step >> 16;
    int64_t h = step >> 16;
    // The box is cut at the image's edge but keeps at least one pixel; for example, with 0x8000
    // left before the edge, the shift gives 0 and w becomes 1.
    if (sx + step > right) w = (right - sx) >> 16 ? (right - sx) >> 16 : 1;
    if (sy + step > bottom) h = (bottom - sy) >> 16 ? (bottom - sy) >> 16 : 1;
    uint64_t total = 0;
    for (int64_t j = 0; j < h; ++j) {
        for (int64_t i = 0; i < w; ++i) {
            total += image.PixelAt(int32_t((sx >> 16) + i), int32_t((sy >> 16) + j))[byte];
        }
    }
    return uint8_t(total / uint64_t(w * h));
}

PatternImage::PatternImage(int32_t width, int32_t height, uint32_t seed) {
    // Rows are padded to a multiple of 4 bytes; for example, width 37 gives 40.
    const int32_t rowBytes = (width + 3) & ~3;
    bytes.resize(size_t(rowBytes) * size_t(height));
    uint32_t state = seed;
    for (uint8_t& b : bytes) {
        state = state * 1103515245u + 12345u;
        // A linear congruential generator; bits 23 to 30 of the state give each byte.
        b = uint8_t(state >> 23);
    }
    raster.Set(bytes.data(), XRect(0, 0, width, height), 1, rowBytes, 1);
}
