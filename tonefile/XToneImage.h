#pragma once

#include <cstdint>

class XRaster;
class XSetStream;

// The image item of a tone data file: geometry, transposition, encoding and
// one compressed block of rows, either filtered bytes (encoding 2) or one bit
// per pixel (encoding 3). Reading and writing share the constants and the
// row filters defined here.
namespace ToneImage {

// Images narrower than tall are stored column by column while they hold
// fewer bytes than this, which keeps the transposed copy small.
constexpr int64_t kTransposeLimit = 0x400000;

enum Encoding : uint16_t {
    kFiltered = 2,  // a filter type byte, then the filtered row
    kBits = 3,      // one bit per pixel, ink (first byte > 127) is 1
};

enum Filter : uint8_t {
    kNone = 1,
    kLeft = 2,
    kUp = 3,
    kAverage = 4,  // predicts (a + b + 1) >> 1
    kPaeth = 5,    // predicts a or b, never c
    kFilterCount = 5,
};

// Writes the payload of an image item for the raster: nothing for an empty
// raster; otherwise the header fields and, for encoding request 2 or 3, the
// encoding and the compressed rows. Request 2 becomes encoding 3 when every
// sample is 0 or 255. Calls ProgressUpdate once per pixel the bilevel test
// examines and ProgressStep once per stored row.
void Write(XSetStream& stream, const XRaster& raster, uint16_t request);

// Row filters. x is a raw row of n bytes with k bytes per pixel; both x and
// the previous raw row `above` are preceded in memory by k zero bytes, and
// `above` is all zero for the first row.

// The filter the writer stores a row with: the lowest cost (sum of the
// filtered bytes read as signed magnitudes), ties keeping the lower type;
// the first row tries only types 1 and 2.
uint8_t ChooseFilter(const uint8_t* x, const uint8_t* above, int32_t n, int32_t k, bool firstRow);
// Writes the n filtered bytes of x with the given type into out.
void FilterRow(uint8_t type, const uint8_t* x, const uint8_t* above, int32_t n, int32_t k,
               uint8_t* out);
// Restores raw bytes in place: row holds the n filtered bytes after k zero
// bytes; above is as for FilterRow. False for an unknown type.
bool UnfilterRow(uint8_t type, uint8_t* row, const uint8_t* above, int32_t n, int32_t k);

}  // namespace ToneImage
