#pragma once

#include <cstdint>

#include "tonefile/XPngHeader.h"

// How a PNG decoder hands over one decoded row: the order of the samples
// in each pixel and their depth. Samples of 1, 2 and 4 bits are packed with
// the leftmost pixel in the most significant bits; 16-bit samples are stored
// little-endian.
struct XPngSamples {
    enum Order : uint8_t {
        kGrey,
        kGreyAlpha,
        kIndexed,  // one palette index per pixel
        kRgb,
        kBgr,
        kRgba,
        kBgra,
    };
    Order order = kGrey;
    int32_t depth = 8;
    // Indices into the decoder's own palette (red, green, blue, alpha) when
    // they are not the file's: a decoder may deliver grey with a colour key
    // that way. Null: the file's palette.
    const uint8_t (*palette)[4] = nullptr;
    int32_t paletteEntries = 0;

    int32_t Channels() const;
    // Bytes of a decoded row of that many pixels.
    int64_t RowBytes(int32_t pixels) const;
};

// Turns decoded PNG rows into ink, the same on every platform whichever
// decoder delivered them. Every sample becomes 8 bits first (16-bit v as
// (v x 255 + 32767) / 65535, fewer bits by their share of the largest
// value), colours become grey with the bitmap weights, and a pixel with
// alpha lies over white paper: its ink scaled by alpha / 255, rounded to
// nearest. Pixels of the file's tRNS colour key are paper.
class XPngInk {
  public:
    XPngInk(const XPngHeader& header, const XPngSamples& samples);

    // Converts count pixels of a decoded row into ink bytes at target, step
    // bytes apart.
    void Convert(const uint8_t* row, int32_t count, uint8_t* target, int32_t step) const;

  private:
    template <int kDepth>
    void ConvertAt(const uint8_t* row, int32_t count, uint8_t* target, int32_t step) const;

    XPngSamples samples;
    bool hasKey = false;
    uint32_t key[3] = {};  // at the depth delivered
    uint8_t paletteInk[256] = {};
};
