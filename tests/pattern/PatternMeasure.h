#pragma once

#include <cstdint>
#include <vector>

class XImage;

// Measurements taken from a tile's pixels alone, for judging the generator
// without its own numbers.
namespace measure {

// The tile's samples row by row, without row padding.
std::vector<uint8_t> Samples(const XImage& tile);
// Percent of full ink over the whole tile (grey samples count by value).
double Ink(const XImage& tile);
// Percent of ink in the columns [from, to) (or rows, when vertical).
double InkIn(const XImage& tile, int32_t from, int32_t to, bool vertical);

// The strongest frequency within three tile frequencies of the expected one
// (cycles per tile along x and y), found by a Fourier sum over the pixels.
struct Peak {
    int32_t kx = 0;
    int32_t ky = 0;
};
Peak StrongestNear(const XImage& tile, double expectedX, double expectedY);

// The sizes of the 4-connected areas of the given sample on the torus.
std::vector<int64_t> AreaSizes(const XImage& tile, uint8_t sample);
// The bounding box width and height of the area containing (x, y), on a tile
// large enough that the area does not wrap.
void AreaBox(const XImage& tile, int32_t x, int32_t y, int32_t& width, int32_t& height,
             int64_t& pixels);

// The tone as a printer's eye sees it: the ink (percent) blurred by a
// Gaussian of standard deviation sigma pixels on the torus, highest minus
// lowest over every pixel.
double BlurredSwing(const XImage& tile, double sigma);

// The dots of a screen from its pixels: the 4-connected areas of ink on the
// torus, against the cells that the screen's frequency, found as the
// strongest frequency near (expectedX, expectedY) cycles per tile, puts in
// the tile.
struct Dots {
    int64_t cells = 0;     // screen cells in the tile
    double pitch = 0;      // pixels from a cell to the next
    int64_t count = 0;     // dots found
    int64_t smallest = 0;  // pixels of the smallest dot
    int64_t largest = 0;
};
Dots ScreenDots(const XImage& tile, double expectedX, double expectedY);

// Pixels that differ from the pixel shifted by (dx, dy), with wrap-around.
int64_t Mismatches(const XImage& tile, int32_t dx, int32_t dy);

// The power spectrum of the tile's ink, mean removed, over its frequencies
// (kx, ky) row by row: power[ky * width + kx]. Both sides must be powers of two.
std::vector<double> Power(const XImage& tile);
// The strongest frequency against the mean of its ring (frequencies of the
// same radius, to the nearest whole cycle per tile), over the rings from
// `fromRing` up to `toRing` cycles per tile: a regular structure shows as a
// spike. (Next to the highest frequencies the shape of a single dot's pixels
// makes rings uneven on its own.)
double SpikeRatio(const XImage& tile, int32_t fromRing, int32_t toRing);
// The share of the power that lies below a quarter of the highest frequency
// (half a cycle per pixel) along each axis' radius.
double LowFrequencyShare(const XImage& tile);
// The share of dots that have merged into larger areas: ink areas of more
// than one and a half times the typical (median) area count by the dots
// they hold.
double MergedShare(const XImage& tile);

// 64-bit FNV-1a over the tile's size and samples.
uint64_t Hash(const XImage& tile);

}  // namespace measure
