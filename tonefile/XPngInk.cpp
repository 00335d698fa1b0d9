/*
 * Turns decoded PNG rows into 8-bit ink, where 0 is bare paper and 255 full ink. The constructor
 * fixes everything that does not change per pixel: the ink of each of the 256 palette entries and
 * the tRNS key rescaled to the delivered depth and sample order. Convert then picks a depth once
 * per row and ConvertAt reads each sample, widens it to 8 bits with To8 and writes one ink byte
 * per pixel.
 */
#include "tonefile/XPngInk.h"

#include "tonefile/XGrey.h"

namespace {

// Alpha is taken at 8 bits: 255 covers fully.
constexpr uint32_t kOpaque = 255;

// Ink is the inverse of grey, so white gives 0 and black 255.
inline uint32_t InkOf(uint32_t red, uint32_t green, uint32_t blue) {
    return 255 - Grey(red, green, blue);
}

// The largest sample of that many bits, for example 15 at depth 4.
inline uint32_t Largest(int32_t depth) {
    return (1u << depth) - 1;
}

// Sample i of a row at the depth.
template <int kDepth>
inline uint32_t SampleAt(const uint8_t* row, int64_t i) {
    // Delivered 16-bit samples are little-endian: low byte first.
    if (kDepth == 16) return static_cast<uint32_t>(row[i * 2] | row[i * 2 + 1] << 8);
    if (kDepth == 8) return row[i];
    const int64_t bit = i * kDepth;
    // Packed samples start at the most significant bit; at depth 2, sample 5 is bit 10, so byte 1
    // shifted right by 8 - 2 - 2 = 4 and masked with 3.
    return static_cast<uint32_t>(row[bit / 8] >> (8 - kDepth - bit % 8)) & Largest(kDepth);
}

template <int kDepth>
inline uint32_t To8(uint32_t v) {
    // Rounds to nearest: 65535 gives 255, 128 gives (32640 + 32767) / 65535 = 0, 129 gives 1.
    if (kDepth == 16) return (v * 255 + 32767) / 65535;
    if (kDepth == 8) return v;
    // Exact for 1, 2 and 4 bits, which divide 255: at depth 4, 5 gives 85 and 15 gives 255.
    return v * 255 / Largest(kDepth);
}

}  // namespace

int32_t XPngSamples::Channels() const {
    switch (order) {
        case kGreyAlpha:
            return 2;
        case kRgb:
        case kBgr:
            return 3;
        case kRgba:
        case kBgra:
            return 4;
        default:
            return 1;
    }
}

int64_t XPngSamples::RowBytes(int32_t pixels) const {
    return (static_cast<int64_t>(pixels) * Channels() * depth + 7) / 8;
}

XPngInk::XPngInk(const XPngHeader& header, const XPngSamples& delivered) : samples(delivered) {
    // The decoder's own palette, when it gave one, wins over the file's.
    const uint8_t(*palette)[4] = samples.palette ? samples.palette : header.palette;
    const int32_t entries = samples.palette ? samples.paletteEntries : header.paletteEntries;
    for (int32_t i = 0; i < 256; i++) {
        const uint8_t* entry = palette[i];
        const bool held = i < entries;
        // Entries past the palette's length are opaque black, full ink.
        paletteInk[i] =
            held ? OverPaper(InkOf(entry[0], entry[1], entry[2]), entry[3], kOpaque) : 255;
    }
    // The key is a colour at the file's depth; a decoder that widened the
    // samples widened it the same way, by repeating its bits.
    const bool keyed = samples.order == XPngSamples::kGrey || samples.order == XPngSamples::kRgb ||
                       samples.order == XPngSamples::kBgr;
    // Only orders without alpha or palette compare pixels to the key; a keyed file delivered
    // otherwise keeps its transparency in those samples.
    hasKey = header.hasKey && keyed;
    const int32_t channels = header.colourType == XPngHeader::kGrey ? 1 : 3;
    const uint32_t fileLargest = Largest(header.depth);
    const uint32_t deliveredLargest = Largest(samples.depth);
    for (int32_t c = 0; c < 3; c++) {
        // A grey file fills all three key entries from its one sample; the mask drops bits above
        // the file's depth.
        const uint32_t value = header.key[c < channels ? c : 0] & fileLargest;
        // Rounded rescale: a 4-bit key of 5 delivered at 8 bits is (5 x 255 + 7) / 15 = 85.
        key[c] = static_cast<uint32_t>(
            (static_cast<uint64_t>(value) * deliveredLargest + fileLargest / 2) / fileLargest);
    }
    // The key is compared against samples in delivered order, so for BGR its red and blue trade
    // places.
    if (samples.order == XPngSamples::kBgr) {
        const uint32_t red = key[0];
        key[0] = key[2];
        key[2] = red;
    }
}

void XPngInk::Convert(const uint8_t* row, int32_t count, uint8_t* target, int32_t step) const {
    // Depths other than 1, 2, 4 and 16 are read as 8.
    switch (samples.depth) {
        case 1:
            ConvertAt<1>(row, count, target, step);
            break;
        case 2:
            ConvertAt<2>(row, count, target, step);
            break;
        case 4:
            ConvertAt<4>(row, count, target, step);
            break;
        case 16:
            ConvertAt<16>(row, count, target, step);
            break;
        default:
            ConvertAt<8>(row, count, target, step);
            break;
    }
}

template <int kDepth>
void XPngInk::ConvertAt(const uint8_t* row, int32_t count, uint8_t* target, int32_t step) const {
    switch (samples.order) {
        case XPngSamples::kGrey:
            for (int32_t i = 0; i < count; i++, target += step) {
                const uint32_t v = SampleAt<kDepth>(row, i);
                *target = hasKey && v == key[0] ? 0 : static_cast<uint8_t>(255 - To8<kDepth>(v));
            }
            break;
        case XPngSamples::kGreyAlpha:
            for (int32_t i = 0; i < count; i++, target += step) {
                const uint32_t grey = To8<kDepth>(SampleAt<kDepth>(row, i * 2));
                *target =
                    OverPaper(255 - grey, To8<kDepth>(SampleAt<kDepth>(row, i * 2 + 1)), kOpaque);
            }
            break;
        case XPngSamples::kIndexed:
            for (int32_t i = 0; i < count; i++, target += step) {
                *target = paletteInk[SampleAt<kDepth>(row, i) & 0xFF];
            }
            break;
        case XPngSamples::kRgb:
        case XPngSamples::kBgr: {
            const int32_t red = samples.order == XPngSamples::kRgb ? 0 : 2;
            for (int32_t i = 0; i < count; i++, target += step) {
                const uint32_t a = SampleAt<kDepth>(row, i * 3);
                const uint32_t b = SampleAt<kDepth>(row, i * 3 + 1);
                const uint32_t c = SampleAt<kDepth>(row, i * 3 + 2);
                // All three raw samples must match the key before widening; a match is paper.
                if (hasKey && a == key[0] && b == key[1] && c == key[2]) {
                    *target = 0;
                    continue;
                }
                // For BGR, a holds blue and c holds red.
                const uint32_t r = To8<kDepth>(red == 0 ? a : c);
                const uint32_t blue = To8<kDepth>(red == 0 ? c : a);
                *target = static_cast<uint8_t>(InkOf(r, To8<kDepth>(b), blue));
            }
            break;
        }
        case XPngSamples::kRgba:
        case XPngSamples::kBgra: {
            const int32_t red = samples.order == XPngSamples::kRgba ? 0 : 2;
            for (int32_t i = 0; i < count; i++, target += step) {
                const uint32_t r = To8<kDepth>(SampleAt<kDepth>(row, i * 4 + red));
                const uint32_t g = To8<kDepth>(SampleAt<kDepth>(row, i * 4 + 1));
                // For BGRA red is 2, so blue is read at offset 0.
                const uint32_t b = To8<kDepth>(SampleAt<kDepth>(row, i * 4 + 2 - red));
                const uint32_t alpha = To8<kDepth>(SampleAt<kDepth>(row, i * 4 + 3));
                *target = OverPaper(InkOf(r, g, b), alpha, kOpaque);
            }
            break;
        }
    }
}
