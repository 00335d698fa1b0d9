#include "tonefile/XPngRowDecoder.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "framework/XError.h"
#include "tonefile/XGetStream.h"

namespace {

enum Filter : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// Of the left, upper and upper left bytes, the one nearest to
// left + upper - upper left; ties go in that order.
inline uint8_t Paeth(int32_t left, int32_t up, int32_t upLeft) {
    const int32_t toLeft = std::abs(up - upLeft);
    const int32_t toUp = std::abs(left - upLeft);
    const int32_t toUpLeft = std::abs(left + up - 2 * upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return static_cast<uint8_t>(left);
    if (toUp <= toUpLeft) return static_cast<uint8_t>(up);
    return static_cast<uint8_t>(upLeft);
}

// Undoes the filter of one row in place. Each byte was stored as its
// difference from a prediction made of the bytes of the pixel to its left
// (step bytes back) and of the row above.
void Unfilter(uint8_t filter, uint8_t* row, const uint8_t* above, int32_t bytes, int32_t step) {
    switch (filter) {
        case kSub:
            for (int32_t i = step; i < bytes; i++) {
                row[i] = static_cast<uint8_t>(row[i] + row[i - step]);
            }
            break;
        case kUp:
            for (int32_t i = 0; i < bytes; i++) row[i] = static_cast<uint8_t>(row[i] + above[i]);
            break;
        case kAverage:
            for (int32_t i = 0; i < bytes; i++) {
                const int32_t left = i >= step ? row[i - step] : 0;
                row[i] = static_cast<uint8_t>(row[i] + ((left + above[i]) >> 1));
            }
            break;
        case kPaeth:
            for (int32_t i = 0; i < bytes; i++) {
                const bool first = i < step;
                row[i] = static_cast<uint8_t>(row[i] + Paeth(first ? 0 : row[i - step], above[i],
                                                             first ? 0 : above[i - step]));
            }
            break;
        default:  // none; the check lets no other type through
            break;
    }
}

XPngSamples::Order OrderOf(uint8_t colourType) {
    switch (colourType) {
        case XPngHeader::kRgb:
            return XPngSamples::kRgb;
        case XPngHeader::kIndexed:
            return XPngSamples::kIndexed;
        case XPngHeader::kGreyAlpha:
            return XPngSamples::kGreyAlpha;
        case XPngHeader::kRgba:
            return XPngSamples::kRgba;
        default:
            return XPngSamples::kGrey;
    }
}

}  // namespace

XImageDecoder* XPngRowDecoder::Make(XFile& file) {
    return new XPngRowDecoder(file);
}

bool XPngRowDecoder::Decode() {
    const XPngHeader& header = Header();
    const int64_t largest = header.RowBytes(header.width);
    if (largest > INT32_MAX - 1) XError::Throw(XError::kNoMemory);
    previous.SetSize(static_cast<int32_t>(largest));
    // Filters work on whole bytes: the bytes of one pixel, or one byte for
    // pixels smaller than that.
    pixelBytes = (header.Channels() * header.depth + 7) / 8;
    XPngSamples samples;
    samples.order = OrderOf(header.colourType);
    samples.depth = header.depth;
    SetSamples(samples);
    XGetStream stream(file);
    return CheckPngFile(stream, header, this);
}

void XPngRowDecoder::TakeRow(uint8_t* row, int32_t bytes, int32_t pass, int32_t passRow) {
    uint8_t* pixels = row + 1;
    // The first row of a pass has nothing above it.
    if (passRow == 0) std::memset(previous.Data(), 0, static_cast<size_t>(bytes));
    Unfilter(row[0], pixels, previous.Data(), bytes, pixelBytes);
    std::memcpy(previous.Data(), pixels, static_cast<size_t>(bytes));
    // 16-bit samples are stored big-endian and handed on little-endian.
    if (Header().depth == 16) {
        for (int32_t i = 0; i + 1 < bytes; i += 2) {
            const uint8_t high = pixels[i];
            pixels[i] = pixels[i + 1];
            pixels[i + 1] = high;
        }
    }
    PutRow(pixels, pass, passRow);
}
