#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pattern/XPatternGenerator.h"

// The order in which a kind inks the pixels of its tile: every pixel gets a
// 64-bit priority, higher first. The upper 32 bits are the pattern's value
// (the spot function of a screen, the distance to a line's centre, the grain,
// the threshold matrix, the nearness of a stipple dot) scaled to 0 ... 2^32-1;
// the lower 32 bits break ties. Pixels that the pattern's lattice maps onto
// each other get the same priority, so they ink together.
class XPatternField {
  public:
    virtual ~XPatternField() = default;

    // The field of a planned request.
    static std::unique_ptr<XPatternField> Make(const XPatternRequest& request,
                                               const XPatternReport& report);

    // The priorities of row y, one per pixel of the tile's width.
    virtual void Row(int32_t y, uint64_t* priorities) const = 0;
    // About how much the value (as a fraction of its range) changes from one
    // pixel to the next across an edge of ink: the width of an anti-aliased
    // edge.
    virtual double EdgeStep() const = 0;

    // Fields whose priorities fall into few keys: a byte per pixel of rows
    // [y, y + count), row k at keys + k * step, such that a higher key always
    // means a higher priority, and the priority of a pixel whose key is
    // known, found without its neighbours.
    virtual bool HasKeys() const { return false; }
    virtual void Keys(int32_t y, int32_t count, uint8_t* keys, ptrdiff_t step) const {
        (void)y;
        (void)count;
        (void)keys;
        (void)step;
    }
    virtual uint64_t Priority(int32_t x, int32_t y, uint8_t key) const {
        (void)x;
        (void)y;
        (void)key;
        return 0;
    }

    static constexpr double kValueScale = 4294967295.0;
    // The upper half of a priority for a value from 0 to 1.
    static uint64_t Value(double value) {
        if (!(value > 0)) return 0;
        if (value >= 1) return static_cast<uint64_t>(0xFFFFFFFFu) << 32;
        return static_cast<uint64_t>(value * kValueScale) << 32;
    }
};

// The threshold matrices of the ordered dither, as ranks 0 ... side^2 - 1
// row by row: lower ranks ink first.
class XDitherMatrix {
  public:
    // The Bayer matrix of a side that is a power of two.
    static std::vector<int32_t> Bayer(int32_t side);
    // A blue-noise matrix of kBlueSide by kBlueSide made by void and cluster
    // on the torus; the same ranks on every platform.
    static const std::vector<int32_t>& BlueNoise();
    static constexpr int32_t kBlueSide = 128;
};
