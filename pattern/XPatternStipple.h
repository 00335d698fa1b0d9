#pragma once

#include <cstdint>
#include <vector>

#include "pattern/XPatternField.h"

// Stipple: round dots of one size whose centres lie as blue noise on the
// torus of the tile: dart throwing over a grid of cells in a scrambled
// order, each cell holding at most one centre, no two centres closer than a
// radius that lets the tone's dots stay apart. The tone decides the number of
// centres (its ink over the dot's pixels), so the dots keep the asked size;
// above half ink the centres are holes in the ink instead. In a gradation the
// radius follows the density along the gradient, so the number of dots, not
// their size, makes the tone.
//
// Centres sit on pixel centres for an odd diameter and on pixel corners for
// an even one, so every dot has the same pixels. The value of a pixel falls
// (rises, for holes) with its distance to the nearest centre.
class XPatternStipple : public XPatternField {
  public:
    XPatternStipple(const XPatternRequest& request, int32_t width, int32_t height);

    void Row(int32_t y, uint64_t* priorities) const override;
    double EdgeStep() const override;
    bool HasKeys() const override;
    void Keys(int32_t y, int32_t count, uint8_t* keys, ptrdiff_t step) const override;
    uint64_t Priority(int32_t x, int32_t y, uint8_t key) const override;

    // The pixels of one dot of the diameter.
    static int64_t DotArea(int32_t dot);

  private:
    static constexpr uint16_t kEmpty = 0xFFFF;

    // The density in percent at a line along the gradient (the flat tone's
    // everywhere when flat).
    double DensityAt(int32_t x, int32_t y) const;
    // The least distance between centres at a pixel, in pixels; 0 where no
    // centre goes.
    double RadiusAt(int32_t x, int32_t y) const;
    // Whether a centre at pixel (x, y) keeps the radius r from the others.
    bool Free(int32_t x, int32_t y, double r) const;
    struct Centre {
        int32_t x;
        int32_t y;
    };
    // The centres a cell's candidates may come near, and the cells to look
    // at for the widest least distance last asked.
    struct Nearby {
        std::vector<Centre> centres;  // the first count of them
        size_t count = 0;
        double widest = -1;
        int32_t span = 0;             // rows of cells up and down
        std::vector<int32_t> across;  // by rows up or down: cells either side
    };
    // Readies near for a cell of the row of cells; false when the cells its
    // candidates may come near wrap onto each other.
    bool Ready(int32_t row, int32_t cellHeight, Nearby& near) const;
    // Adds the centres of the cells next to the cell (inner), or of the
    // cells beyond those that its candidates may come near, in pixels from
    // the cell's first pixel.
    void GatherRing(int32_t column, int32_t row, bool inner, Nearby& near) const;
    // Whether a centre from the from-th on lies within the squared distance
    // limit of every pixel of the cell.
    static bool Covered(const Nearby& near, size_t from, int32_t cellWidth, int32_t cellHeight,
                        int64_t limit);
    // Whether a centre at (ox, oy) from the cell's first pixel lies at a
    // squared distance of at least limit from the gathered centres.
    static bool Apart(const Nearby& near, int32_t ox, int32_t oy, int64_t limit);
    // Tries to place a centre in the cell; true when it did.
    bool TryCell(uint64_t index, uint64_t key, Nearby& near);
    // The tiles along a side of the given cells whose candidates look as far
    // as span cells: an even number, or 1 when they would be too narrow.
    static int32_t Tiles(int32_t cells, int32_t span);
    // The cell of pixel p along a side of size pixels and cells cells,
    // counted on past either edge for pixels beyond it.
    int32_t CellOf(int32_t p, int32_t size, int32_t cells) const;
    // The first pass at the full least distance, over every cell.
    void FirstPass(uint64_t key);
    void Place(uint64_t seed, int64_t wanted);
    // The squared half-pixel distance of each pixel of rows [y, y + count)
    // to its nearest centre, at most farthest, row after row.
    void Nearest(int32_t y, int32_t count, std::vector<int32_t>& nearest) const;
    void FromMatrix();

    int32_t width;
    int32_t height;
    int32_t dot;
    uint64_t seed;
    int32_t from;  // densities along the gradient, percent
    int32_t to;
    int32_t gradient;  // XPatternRequest::Gradient
    int32_t cell;      // cell side in pixels
    int32_t columns;
    int32_t rows;
    double search;       // pixels from a centre within which its distance counts
    int64_t farthest;    // the squared half-pixel distance of search
    double radiusScale;  // the least distance is radiusScale / sqrt(centres per pixel)
    double passScale = 1.0;
    std::vector<double> radii;      // by row: the least distance of the first pass
    int64_t count = 0;              // centres placed
    std::vector<uint16_t> centres;  // per cell: x offset * 256 + y offset, or kEmpty
    // Close centres: the blue-noise matrix from (shiftX, shiftY), its ranks
    // below the row's limit; null when the centres are placed.
    const std::vector<int32_t>* ranks = nullptr;
    int32_t shiftX = 0;
    int32_t shiftY = 0;
    std::vector<int32_t> limits;
    std::vector<uint64_t> dotValues;  // the upper priority by squared half-pixel distance
    std::vector<uint64_t> holeValues;
    std::vector<int64_t> distances;  // the squared half-pixel distances a pixel can have
    std::vector<int32_t> steps;      // by squared distance: its place in distances; empty
                                     // when they are too many for a key
    int32_t keyBits = 8;             // tie breaker bits in a key
    std::vector<int32_t> spans;      // by half-pixel distance down: pixels reached either side
};
