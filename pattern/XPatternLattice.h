#pragma once

#include "pattern/XPatternGenerator.h"

// The tile geometry of a request: for screens and lines the smallest tile
// that holds the pattern's lattice with the line count and angle within the
// tolerance, for the other kinds a tile of a fixed comfortable size; then
// whole repeats up to the minimum size and along a gradation's length.
class XPatternLattice {
  public:
    // Fills the size, line count, angle, tolerance flag, periods and length
    // of the report. The request has passed Check.
    // The tile is a smaller tile repeated this many times across and down.
    struct Repeats {
        int32_t x = 1;
        int32_t y = 1;
    };
    static void Plan(const XPatternRequest& request, XPatternReport& report,
                     Repeats* repeats = nullptr);

    // A wave along lines of `along` periods over the width and `across` over
    // the height of a width x height tile: the wave's phase advances by
    // `waveX` waves over the width and `waveY` over the height, the whole
    // numbers that bring it closest to the asked wavelength along the lines.
    // Returns the relative error of that wavelength (1 when none fits).
    static double WaveSteps(const XPatternRequest& request, int32_t width, int32_t height,
                            int32_t along, int32_t across, int32_t& waveX, int32_t& waveY);

    // The difference a - b of two angles in degrees, folded into
    // (-period / 2, period / 2].
    static double AngleDifference(double a, double b, double period);

    // The side of a tile of grain or stipple, before repeats.
    static constexpr int32_t kRandomSide = 512;
    // A larger random tile repeats one of at most this side.
    static constexpr int32_t kRandomBase = 4096;
    // The side of a dither tile holds at least this many pixels per side, so
    // that whole percents of ink come out within a quarter point.
    static constexpr int32_t kDitherSide = 16;
    static constexpr int32_t kBlueNoiseSide = 128;
    // Whole percents of ink come out within a quarter point in a tile of at
    // least this many pixels.
    static constexpr int64_t kLeastPixels = 200;
    // A gradation's tile is at least this many pixels across its gradient.
    static constexpr int32_t kLeastAcross = 64;
};
