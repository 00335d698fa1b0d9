#include "imaging/XImagePreview.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "imaging/XTiledSampling.h"

namespace {

// The part of the image one render call reads: a walk of target pixels and
// the 16.16 image area it covers.
struct Sampling {
    XRect walk;             // target pixels, view coordinates
    int64_t left, top;      // 16.16 image position of the walk's top-left pixel
    int64_t right, bottom;  // 16.16 end of the image area (exclusive)
    int32_t step;
};

// A pixel has at most as many bytes as a raster has channel offsets.
constexpr int32_t kMaxPixelBytes = 4;

// Boxes up to this many rows high keep their column sums in 16 bits, which
// covers every reduced step of the zoom table.
constexpr int32_t kRowsIn16Bits = 0xFFFF / 255;

// Byte k of a target pixel comes from byte k of the source pixel; a source
// with fewer bytes repeats its last one rather than reading past the pixel.
void SourceBytes(const XRaster& source, int32_t targetBytes, int32_t* index) {
    const int32_t last = source.pixelBytes > 0 ? source.pixelBytes - 1 : 0;
    for (int32_t k = 0; k < targetBytes; ++k) index[k] = std::min(k, last);
}

// Nearest sampling at 100 % and larger: every target pixel takes the source
// pixel under its 16.16 position, advanced by addition.
void RenderNearest(const XRaster& source, XRaster& target, const Sampling& s) {
    const int32_t width = s.walk.Width();
    const int32_t targetBytes = std::min(target.pixelBytes, kMaxPixelBytes);
    std::vector<ptrdiff_t> columnOffset(static_cast<size_t>(width));
    ptrdiff_t offset = static_cast<ptrdiff_t>(s.left >> 16) * source.pixelStep;
    int64_t column = s.left >> 16;
    for (int64_t sx = s.left, i = 0; i < width; ++i, sx += s.step) {
        while (column < (sx >> 16)) {
            ++column;
            offset += source.pixelStep;
        }
        columnOffset[static_cast<size_t>(i)] = offset;
    }
    int32_t sourceByte[kMaxPixelBytes];
    SourceBytes(source, targetBytes, sourceByte);
    const bool plain = targetBytes == 1 && target.pixelStep == 1;

    uint8_t* targetRow = target.PixelAt(s.walk.left, s.walk.top);
    const uint8_t* previousTargetRow = nullptr;
    int64_t previousSourceRow = -1;
    int64_t sy = s.top;
    for (int32_t y = s.walk.top; y < s.walk.bottom; ++y, sy += s.step) {
        const int64_t sourceRow = sy >> 16;
        if (plain && sourceRow == previousSourceRow) {
            // Magnified rows repeat: copy the row just made.
            std::memcpy(targetRow, previousTargetRow, static_cast<size_t>(width));
        } else {
            const uint8_t* row = source.origin + static_cast<ptrdiff_t>(sourceRow) * source.rowStep;
            if (plain) {
                for (int32_t i = 0; i < width; ++i) targetRow[i] = row[columnOffset[size_t(i)]];
            } else {
                uint8_t* out = targetRow;
                for (int32_t i = 0; i < width; ++i, out += target.pixelStep) {
                    const uint8_t* in = row + columnOffset[size_t(i)];
                    for (int32_t k = 0; k < targetBytes; ++k) out[k] = in[sourceByte[k]];
                }
            }
        }
        previousSourceRow = sourceRow;
        previousTargetRow = targetRow;
        targetRow += target.rowStep;
    }
}

// Adds count source pixels of one row into the column sums, one sum per
// target byte.
template <typename Sum>
void AddRow(const uint8_t* __restrict row, const XRaster& source, int32_t count,
            int32_t targetBytes, const int32_t* sourceByte, Sum* __restrict sums) {
    if (source.pixelStep == 1 && targetBytes == 1) {
        // Fixed blocks of 16 let the compiler add whole vectors at a time.
        constexpr int32_t kBlock = 16;
        int32_t c = 0;
        for (; c + kBlock <= count; c += kBlock) {
            for (int32_t j = 0; j < kBlock; ++j) sums[c + j] = Sum(sums[c + j] + row[c + j]);
        }
        for (; c < count; ++c) sums[c] = Sum(sums[c] + row[c]);
        return;
    }
    for (int32_t c = 0; c < count; ++c, row += source.pixelStep, sums += targetBytes) {
        for (int32_t k = 0; k < targetBytes; ++k) sums[k] = Sum(sums[k] + row[sourceByte[k]]);
    }
}

// Box average below 100 %: every target byte is the truncated mean of that
// byte over the integer box of source pixels starting under its 16.16
// position. Source rows are summed column by column first, so every source
// byte is read once, in memory order.
template <typename Sum, typename Total>
void RenderBoxes(const XRaster& source, XRaster& target, const Sampling& s) {
    const int32_t width = s.walk.Width();
    const int32_t targetBytes = std::min(target.pixelBytes, kMaxPixelBytes);
    int32_t sourceByte[kMaxPixelBytes];
    SourceBytes(source, targetBytes, sourceByte);

    // Box columns; they only grow left to right.
    std::vector<int32_t> boxLeft(static_cast<size_t>(width));
    std::vector<int32_t> boxWidth(static_cast<size_t>(width));
    const int32_t fullBox = static_cast<int32_t>(s.step >> 16);
    const int64_t firstColumn = s.left >> 16;
    int64_t sx = s.left;
    for (size_t i = 0; i < size_t(width); ++i, sx += s.step) {
        int32_t w = fullBox;
        if (sx + s.step > s.right) w = std::max<int32_t>(1, int32_t((s.right - sx) >> 16));
        boxLeft[i] = static_cast<int32_t>((sx >> 16) - firstColumn);
        boxWidth[i] = w;
    }
    const int32_t spanColumns = boxLeft[size_t(width) - 1] + boxWidth[size_t(width) - 1];
    std::vector<Sum> sums(static_cast<size_t>(spanColumns) * size_t(targetBytes));
    const uint8_t* firstSource =
        source.origin + static_cast<ptrdiff_t>(firstColumn) * source.pixelStep;

    uint8_t* targetRow = target.PixelAt(s.walk.left, s.walk.top);
    int64_t sy = s.top;
    for (int32_t y = s.walk.top; y < s.walk.bottom; ++y, sy += s.step) {
        int32_t boxHeight = fullBox;
        if (sy + s.step > s.bottom) {
            boxHeight = std::max<int32_t>(1, int32_t((s.bottom - sy) >> 16));
        }
        std::fill(sums.begin(), sums.end(), Sum(0));
        const uint8_t* row = firstSource + static_cast<ptrdiff_t>(sy >> 16) * source.rowStep;
        for (int32_t r = 0; r < boxHeight; ++r, row += source.rowStep) {
            AddRow(row, source, spanColumns, targetBytes, sourceByte, sums.data());
        }

        uint8_t* out = targetRow;
        for (size_t i = 0; i < size_t(width); ++i, out += target.pixelStep) {
            const Total area = Total(boxWidth[i]) * Total(boxHeight);
            const Sum* box = sums.data() + size_t(boxLeft[i]) * size_t(targetBytes);
            for (int32_t k = 0; k < targetBytes; ++k) {
                Total total = 0;
                for (int32_t c = 0; c < boxWidth[i]; ++c) total += box[c * targetBytes + k];
                out[k] = static_cast<uint8_t>(total / area);
            }
        }
        targetRow += target.rowStep;
    }
}

}  // namespace

XImagePreview::~XImagePreview() = default;

void XImagePreview::SetImage(const XRaster* raster) {
    image = raster;
    ShowImage();
}

void XImagePreview::SetTiled(bool on) {
    if (on == tiled) return;
    tiled = on;
    ShowImage();
}

void XImagePreview::ShowImage() {
    if (!image) {
        SetImageSize(0, 0);
        return;
    }
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    if (!tiled) {
        SetImageSize(width, height);
        return;
    }
    const int32_t across = XTiledSampling::Copies(width);
    const int32_t down = XTiledSampling::Copies(height);
    SetImageSize(width * across, height * down);
    // Copies reach both ways from the start: the middle one comes first.
    SetScroll(ScaledSize(width * (across / 2), step), ScaledSize(height * (down / 2), step));
}

void XImagePreview::Render(XRaster& target, const XRect& rect) {
    if (!image || !image->origin || step <= 0) return;
    if (tiled) {
        XRect walk = rect;
        if (!walk.Intersect(target.bounds) || !walk.Intersect(imageRect)) return;
        XTiledSampling::Render(*image, target, walk, int64_t(walk.left - imageRect.left) * step,
                               int64_t(walk.top - imageRect.top) * step, step);
        return;
    }
    Sampling s;
    s.step = step;
    s.walk = rect;
    if (!s.walk.Intersect(target.bounds) || !s.walk.Intersect(imageRect)) return;

    // The image area covered by the walk, clipped to the pixels the raster
    // really has; the walk is cut to match, so no sample lies outside it.
    const int64_t width = std::min(imageWidth, image->Width());
    const int64_t height = std::min(imageHeight, image->Height());
    if (width <= 0 || height <= 0) return;
    s.left = int64_t(s.walk.left - imageRect.left) * step;
    s.top = int64_t(s.walk.top - imageRect.top) * step;
    s.right = std::min(int64_t(s.walk.right - imageRect.left) * step, width << 16);
    s.bottom = std::min(int64_t(s.walk.bottom - imageRect.top) * step, height << 16);
    if (s.left >= s.right || s.top >= s.bottom) return;
    s.walk.right = s.walk.left + int32_t((s.right - s.left + step - 1) / step);
    s.walk.bottom = s.walk.top + int32_t((s.bottom - s.top + step - 1) / step);

    if (step <= kFullSize) {
        RenderNearest(*image, target, s);
    } else if ((step >> 16) <= kRowsIn16Bits) {
        RenderBoxes<uint16_t, uint32_t>(*image, target, s);
    } else {
        // Boxes of steps far beyond the zoom table may total more than 32 bits.
        RenderBoxes<uint32_t, uint64_t>(*image, target, s);
    }
}
