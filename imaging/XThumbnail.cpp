/*
 * Fills a square one-byte-per-pixel image of side kSide with the fourth-channel samples of a tone
 * raster. Rows and columns are taken modulo the tone's size, so a tone smaller than the square
 * repeats across it.
 */
#include "imaging/XThumbnail.h"

#include "imaging/XImage.h"

void XThumbnail::Cut(const XRaster& tone, XImage& thumbnail, bool centred) {
    const int32_t width = tone.Width();
    const int32_t height = tone.Height();
    if (width <= 0 || height <= 0 || !tone.origin) {
        thumbnail.Reset();
        return;
    }
    thumbnail.Create(XRect(0, 0, kSide, kSide), 1);
    const int32_t channel = tone.channelOffset[3];
    // The first column and row of the cut, taken around the tile's edges.
    const auto start = [centred](int32_t side) {
        if (!centred) return 0;
        const int32_t first = side / 2 - kSide / 2;
        // The double modulo keeps the start inside [0, side) when first is negative. For example,
        // a side of 100 and a first of -28 give (-28 + 100) % 100 = 72.
        return ((first % side) + side) % side;
    };
    const int32_t left = start(width);
    const int32_t top = start(height);
    for (int32_t y = 0; y < kSide; ++y) {
        const uint8_t* source =
            tone.PixelAt(tone.bounds.left, tone.bounds.top + (top + y) % height);
        uint8_t* target = thumbnail.PixelAt(0, y);
        for (int32_t x = 0; x < kSide; ++x) {
            target[x] =
                source[static_cast<ptrdiff_t>((left + x) % width) * tone.pixelStep + channel];
        }
    }
}
