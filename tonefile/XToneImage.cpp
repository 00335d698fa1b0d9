#include "tonefile/XToneImage.h"

#include <cstdlib>
#include <cstring>

#include "framework/XError.h"
#include "framework/XProgress.h"
#include "imaging/XRaster.h"
#include "tonefile/XBuffer.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XZLibExport.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ToneImage {

namespace {

// The cost of a stored byte: its magnitude read as a signed 8-bit number,
// so 0x80 costs 128 and 0xFF costs 1.
inline uint32_t Cost(uint8_t value) {
    return value < 0x80 ? value : 256u - value;
}

// Predicts a or b, the one closer to a + b - c; c itself is never the
// prediction.
inline uint8_t PaethVariant(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : b);
}

inline uint8_t Predict(uint8_t type, int a, int b, int c) {
    switch (type) {
        case kLeft:
            return static_cast<uint8_t>(a);
        case kUp:
            return static_cast<uint8_t>(b);
        case kAverage:
            return static_cast<uint8_t>((a + b + 1) >> 1);
        case kPaeth:
            return PaethVariant(a, b, c);
        default:
            return 0;
    }
}

#if defined(__SSE2__)

constexpr int32_t kLanes = 16;

inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Per byte: min(v, -v) as unsigned is the signed magnitude.
inline __m128i CostSum(__m128i v) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero);
}

inline __m128i AbsDiff(__m128i x, __m128i y) {
    return _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x));
}

// |a + b - 2c| for eight 16-bit lanes.
inline __m128i DistanceC(__m128i a, __m128i b, __m128i c) {
    const __m128i t = _mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c));
    return _mm_max_epi16(t, _mm_sub_epi16(_mm_setzero_si128(), t));
}

// The variant's prediction for 16 bytes: pa = |b - c|, pb = |a - c|,
// pc = |a + b - 2c|; a where pa <= pb and pa <= pc, else b.
inline __m128i PaethVariant(__m128i a, __m128i b, __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i pa = AbsDiff(b, c);
    const __m128i pb = AbsDiff(a, c);
    // pa > pb, unsigned: max(pa, pb) differs from pb.
    const __m128i aboveB =
        _mm_xor_si128(_mm_cmpeq_epi8(_mm_max_epu8(pa, pb), pb), _mm_set1_epi8(-1));
    const __m128i pcLow = DistanceC(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero),
                                    _mm_unpacklo_epi8(c, zero));
    const __m128i pcHigh = DistanceC(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero),
                                     _mm_unpackhi_epi8(c, zero));
    const __m128i aboveCLow = _mm_cmpgt_epi16(_mm_unpacklo_epi8(pa, zero), pcLow);
    const __m128i aboveCHigh = _mm_cmpgt_epi16(_mm_unpackhi_epi8(pa, zero), pcHigh);
    const __m128i useB = _mm_or_si128(aboveB, _mm_packs_epi16(aboveCLow, aboveCHigh));
    return _mm_or_si128(_mm_and_si128(useB, b), _mm_andnot_si128(useB, a));
}

inline __m128i Average(__m128i a, __m128i b) {
    return _mm_avg_epu8(a, b);
}

inline uint64_t Total(__m128i sum) {
    return static_cast<uint64_t>(_mm_cvtsi128_si32(sum)) +
           static_cast<uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sum, 8)));
}

#endif

}  // namespace

uint8_t ChooseFilter(const uint8_t* x, const uint8_t* above, int32_t n, int32_t k, bool firstRow) {
    uint64_t cost[kFilterCount + 1] = {};
    int32_t i = 0;
#if defined(__SSE2__)
    __m128i sums[kFilterCount + 1];
    for (__m128i& sum : sums) sum = _mm_setzero_si128();
    if (firstRow) {
        for (; i + kLanes <= n; i += kLanes) {
            const __m128i vx = Load(x + i);
            sums[kNone] = _mm_add_epi64(sums[kNone], CostSum(vx));
            sums[kLeft] = _mm_add_epi64(sums[kLeft], CostSum(_mm_sub_epi8(vx, Load(x + i - k))));
        }
    } else {
        for (; i + kLanes <= n; i += kLanes) {
            const __m128i vx = Load(x + i);
            const __m128i a = Load(x + i - k);
            const __m128i b = Load(above + i);
            const __m128i c = Load(above + i - k);
            sums[kNone] = _mm_add_epi64(sums[kNone], CostSum(vx));
            sums[kLeft] = _mm_add_epi64(sums[kLeft], CostSum(_mm_sub_epi8(vx, a)));
            sums[kUp] = _mm_add_epi64(sums[kUp], CostSum(_mm_sub_epi8(vx, b)));
            sums[kAverage] =
                _mm_add_epi64(sums[kAverage], CostSum(_mm_sub_epi8(vx, Average(a, b))));
            sums[kPaeth] =
                _mm_add_epi64(sums[kPaeth], CostSum(_mm_sub_epi8(vx, PaethVariant(a, b, c))));
        }
    }
    for (int type = kNone; type <= kFilterCount; ++type) cost[type] = Total(sums[type]);
#endif
    const uint8_t lastType = firstRow ? kLeft : kPaeth;
    for (; i < n; ++i) {
        const int a = x[i - k], b = above[i], c = above[i - k];
        for (uint8_t type = kNone; type <= lastType; ++type) {
            cost[type] += Cost(static_cast<uint8_t>(x[i] - Predict(type, a, b, c)));
        }
    }
    // Ties keep the lower filter number, so an all-zero row stays unfiltered.
    uint8_t best = kNone;
    for (uint8_t type = kLeft; type <= lastType; ++type) {
        if (cost[type] < cost[best]) best = type;
    }
    return best;
}

void FilterRow(uint8_t type, const uint8_t* x, const uint8_t* above, int32_t n, int32_t k,
               uint8_t* out) {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + kLanes <= n; i += kLanes) {
        const __m128i vx = Load(x + i);
        __m128i prediction;
        switch (type) {
            case kLeft:
                prediction = Load(x + i - k);
                break;
            case kUp:
                prediction = Load(above + i);
                break;
            case kAverage:
                prediction = Average(Load(x + i - k), Load(above + i));
                break;
            case kPaeth:
                prediction = PaethVariant(Load(x + i - k), Load(above + i), Load(above + i - k));
                break;
            default:
                prediction = _mm_setzero_si128();
                break;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(vx, prediction));
    }
#endif
    for (; i < n; ++i) {
        out[i] = static_cast<uint8_t>(x[i] - Predict(type, x[i - k], above[i], above[i - k]));
    }
}

bool UnfilterRow(uint8_t type, uint8_t* row, const uint8_t* above, int32_t n, int32_t k) {
    if (type < kNone || type > kPaeth) return false;
    for (int32_t i = 0; i < n; ++i) {
        row[i] = static_cast<uint8_t>(row[i] + Predict(type, row[i - k], above[i], above[i - k]));
    }
    return true;
}

namespace {

// The number of samples from the start of a row up to and including the
// first one that is neither 0 nor 255; the whole row when there is none.
int32_t ExamineRow(const XRaster& raster, const uint8_t* start, int32_t width, bool* bilevel) {
    const uint8_t* sample = start + raster.channelOffset[3];
    int32_t x = 0;
#if defined(__SSE2__)
    if (raster.pixelStep == 1) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi8(-1);
        for (; x + kLanes <= width; x += kLanes) {
            const __m128i v = Load(sample + x);
            const __m128i ok = _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, full));
            if (_mm_movemask_epi8(ok) != 0xFFFF) break;
        }
    }
#endif
    const ptrdiff_t step = raster.pixelStep;
    for (; x < width; ++x) {
        const uint8_t value = sample[x * step];
        if (value != 0 && value != 255) {
            *bilevel = false;
            return x + 1;
        }
    }
    return width;
}

// Every sample is 0 or 255. Examines the rows from the top and stops at the
// first sample that is neither, updating the progress once per sample.
bool IsBilevel(const XRaster& raster) {
    const int32_t width = raster.Width();
    const int32_t height = raster.Height();
    bool bilevel = true;
    for (int32_t y = 0; y < height && bilevel; ++y) {
        const int32_t examined = ExamineRow(
            raster, raster.origin + static_cast<ptrdiff_t>(y) * raster.rowStep, width, &bilevel);
        // The scan has no side effects, so updating after each row is the
        // same as updating after each sample.
        ProgressUpdates(examined);
    }
    return bilevel;
}

// Copies the raster turned about its diagonal into memory (rows of height
// * k bytes) and returns a raster over it: stored row r is image column r.
XRaster Transpose(const XRaster& raster, XBuffer& memory) {
    const int32_t width = raster.Width();
    const int32_t height = raster.Height();
    const int32_t k = raster.pixelBytes;
    const int32_t rowBytes = height * k;
    memory.SetSize(width * rowBytes);
    uint8_t* target = memory.Data();
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = raster.origin + static_cast<ptrdiff_t>(y) * raster.rowStep;
        for (int32_t x = 0; x < width; ++x) {
            std::memcpy(
                target + static_cast<ptrdiff_t>(x) * rowBytes + static_cast<ptrdiff_t>(y) * k,
                source + static_cast<ptrdiff_t>(x) * raster.pixelStep, static_cast<size_t>(k));
        }
    }
    XRaster view = raster;
    view.origin = target;
    view.bounds = XRect(0, 0, height, width);
    view.pixelStep = k;
    view.rowStep = rowBytes;
    return view;
}

// The raw bytes of row y: the pixels left to right, each pixel's bytes in
// memory order.
void GatherRow(const XRaster& raster, int32_t y, uint8_t* out) {
    const int32_t width = raster.Width();
    const int32_t k = raster.pixelBytes;
    const uint8_t* start = raster.origin + static_cast<ptrdiff_t>(y) * raster.rowStep;
    if (raster.pixelStep == k) {
        std::memcpy(out, start, static_cast<size_t>(width) * k);
        return;
    }
    for (int32_t x = 0; x < width; ++x) {
        std::memcpy(out + static_cast<ptrdiff_t>(x) * k,
                    start + static_cast<ptrdiff_t>(x) * raster.pixelStep, static_cast<size_t>(k));
    }
}

void WriteFilteredRows(XZLibExport& block, const XRaster& raster) {
    const int32_t height = raster.Height();
    const int32_t k = raster.pixelBytes;
    const int64_t n64 = static_cast<int64_t>(raster.Width()) * k;
    // Three rows: the current and the previous raw row, each after k zero
    // bytes, and the stored row.
    const int64_t stride = k + n64;
    if (3 * stride + 1 > INT32_MAX) XError::Throw(XError::kNoMemory);
    const int32_t n = static_cast<int32_t>(n64);
    XBuffer rows(static_cast<int32_t>(3 * stride + 1));
    rows.ZeroFill();
    uint8_t* current = rows.Data() + k;
    uint8_t* previous = current + stride;
    uint8_t* stored = previous + n;
    for (int32_t y = 0; y < height; ++y) {
        GatherRow(raster, y, current);
        const uint8_t type = ChooseFilter(current, previous, n, k, y == 0);
        stored[0] = type;
        FilterRow(type, current, previous, n, k, stored + 1);
        block.Write(stored, n + 1);
        ProgressStep();
        uint8_t* swap = current;
        current = previous;
        previous = swap;
    }
}

void WritePackedRows(XZLibExport& block, const XRaster& raster) {
    const int32_t width = raster.Width();
    const int32_t height = raster.Height();
    const int32_t packedBytes = static_cast<int32_t>((static_cast<int64_t>(width) + 7) / 8);
    XBuffer packed(packedBytes);
    const ptrdiff_t step = raster.pixelStep;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* pixel = raster.origin + static_cast<ptrdiff_t>(y) * raster.rowStep;
        uint8_t* out = packed.Data();
        int32_t x = 0;
        for (; x + 8 <= width; x += 8, pixel += 8 * step) {
            uint32_t bits = 0;
            for (int bit = 0; bit < 8; ++bit) bits = (bits << 1) | (pixel[bit * step] >> 7);
            *out++ = static_cast<uint8_t>(bits);
        }
        if (x < width) {
            uint32_t bits = 0;
            const int rest = width - x;
            for (int bit = 0; bit < rest; ++bit) bits = (bits << 1) | (pixel[bit * step] >> 7);
            // Unused bits at the end of the row stay 0.
            *out = static_cast<uint8_t>(bits << (8 - rest));
        }
        block.Write(packed.Data(), packedBytes);
        ProgressStep();
    }
}

}  // namespace

void Write(XSetStream& stream, const XRaster& raster, uint16_t request) {
    const int32_t width = raster.bounds.IsEmpty() ? 0 : raster.Width();
    const int32_t height = raster.bounds.IsEmpty() ? 0 : raster.Height();
    const int32_t k = raster.pixelBytes > 0 ? raster.pixelBytes : 0;
    const int64_t bytes = static_cast<int64_t>(width) * height * k;
    if (bytes == 0 || !raster.origin) return;

    XBuffer transposedMemory;
    XRaster image = raster;
    uint16_t transposed = 0;
    if (width < height && bytes < kTransposeLimit) {
        image = Transpose(raster, transposedMemory);
        transposed = 1;
    }
    stream.PutUInt32(static_cast<uint32_t>(image.Width()));
    stream.PutUInt32(static_cast<uint32_t>(image.Height()));
    stream.PutUInt32(static_cast<uint32_t>(k));
    stream.PutUInt16(transposed);

    uint16_t encoding;
    if (request == kBits) {
        encoding = kBits;
    } else if (request == kFiltered) {
        encoding = IsBilevel(image) ? kBits : kFiltered;
    } else {
        return;
    }
    stream.PutUInt16(encoding);

    XZLibExport block(stream);
    if (encoding == kBits) {
        WritePackedRows(block, image);
    } else {
        WriteFilteredRows(block, image);
    }
}

}  // namespace ToneImage
