/*
 * Renders a tile repeated without end into a target raster, using a 16.16 fixed-point step of
 * plane pixels per view pixel. Render first works out the tile byte offsets of every column it
 * samples. Then, for each view row, it takes the box of source rows, sums the box-by-box samples
 * of each view column, divides by the box area, and writes that value into every byte of the
 * target pixel.
 */
#include "imaging/XTiledSampling.h"

#include <algorithm>
#include <vector>

#include "imaging/XRaster.h"

namespace XTiledSampling {

namespace {

// 1.0 in 16.16 fixed point: at this step one plane pixel maps to one view pixel.
constexpr int32_t kFullSize = 0x10000;

}  // namespace

int32_t Copies(int32_t side) {
    if (side <= 0) return 1;
    // For example, a side of 1000 gives 1048576 / 1000 = 1048 copies, and any side larger than
    // kPlaneReach gives 1.
    return std::max<int32_t>(1, kPlaneReach / side);
}

void Render(const XRaster& tile, XRaster& target, const XRect& walk, int64_t left, int64_t top,
            int32_t step) {
    const int32_t width = tile.Width();
    const int32_t height = tile.Height();
    if (width <= 0 || height <= 0 || !tile.origin || step <= 0 || walk.IsEmpty()) return;
    // A view pixel covers a box of whole plane pixels below 100 %, one above.
    const int32_t box = step > kFullSize ? step >> 16 : 1;
    const int32_t columns = walk.Width();
    const int32_t channel = tile.channelOffset[3];

    // The tile's byte offsets of every box column of every view column.
    std::vector<ptrdiff_t> offsets(static_cast<size_t>(columns) * box);
    for (int32_t i = 0; i < columns; ++i) {
        // The integer part of the 16.16 plane x of view column i; each box column then wraps with
        // modulo width.
        const int64_t first = (left + int64_t(i) * step) >> 16;
        for (int32_t b = 0; b < box; ++b) {
            const int64_t x = (first + b) % width;
            offsets[size_t(i) * box + b] = static_cast<ptrdiff_t>(x) * tile.pixelStep + channel;
        }
    }
    std::vector<const uint8_t*> rows(static_cast<size_t>(box));
    std::vector<uint32_t> sums(static_cast<size_t>(columns));
    // For example, a box of 3 gives an area of 9. The uint32 sums hold at most 255 * area.
    const uint32_t area = static_cast<uint32_t>(box) * static_cast<uint32_t>(box);
    for (int32_t y = walk.top; y < walk.bottom; ++y) {
        const int64_t first = (top + int64_t(y - walk.top) * step) >> 16;
        for (int32_t b = 0; b < box; ++b) {
            rows[size_t(b)] =
                tile.origin + static_cast<ptrdiff_t>((first + b) % height) * tile.rowStep;
        }
        std::fill(sums.begin(), sums.end(), 0u);
        for (int32_t b = 0; b < box; ++b) {
            const uint8_t* row = rows[size_t(b)];
            for (int32_t i = 0; i < columns; ++i) {
                const ptrdiff_t* at = &offsets[size_t(i) * box];
                uint32_t sum = 0;
                // Adds the box columns of this source row; the outer loop over b adds every source
                // row of the box.
                for (int32_t c = 0; c < box; ++c) sum += row[at[c]];
                sums[size_t(i)] += sum;
            }
        }
        uint8_t* out = target.PixelAt(walk.left, y);
        for (int32_t i = 0; i < columns; ++i, out += target.pixelStep) {
            const uint8_t value = static_cast<uint8_t>(sums[size_t(i)] / area);
            // The same grey value goes into every byte of the target pixel.
            for (int32_t k = 0; k < target.pixelBytes; ++k) out[k] = value;
        }
    }
}

}  // namespace XTiledSampling
