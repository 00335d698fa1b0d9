#pragma once

#include <cstdint>
#include <vector>

// Orders the pixels of a square screen tile so that its cells ink alike: at
// every count of ink pixels each cell has the same number, give or take one,
// and the cells that have one more are spread evenly over the tile.
//
// Every pixel belongs to the cell of its nearest screen point. Within a cell
// the pixels ink in the order of their spot priority (the dot's shape about
// the cell's own centre). The cells then ink round by round, one pixel of
// each cell per round, in an order that spreads them (void and cluster over
// the cells on the torus). Cells differ by a few pixels in size, so the
// lighter half of the tone is taken from the dot side of each cell and the
// darker half from the hole side: every cell has a dot as soon as there is a
// pixel for each, and keeps its hole until there is none.
class XScreenBalance {
  public:
    // Tiles of more pixels keep the plain spot order: the balanced order
    // needs sixteen bytes a pixel while it is made.
    static constexpr int64_t kLargestTile = int64_t{2048} * 2048;

    // The tile is width x width pixels; its top edge spans `along` screen
    // periods along the screen direction and `across` across it (the
    // phases of pixel (x, y) are (2x+1) along + (2y+1) across and
    // (2x+1) across - (2y+1) along in units of a period over 2 width).
    // `priorities` holds the spot priority of every pixel row by row, unique
    // within a cell, higher first; it is replaced by the balanced order,
    // unique over the tile.
    static void Balance(int32_t width, int32_t along, int32_t across,
                        std::vector<uint64_t>& priorities);

    // The same for a width x height tile of parallel lines whose phase
    // advances by `along` periods over the width and `across` over the
    // height (the phase of pixel (x, y) is (2x+1) along height +
    // (2y+1) across width in units of a period over 2 width height): every
    // line gets the same ink, give or take a pixel, and every gap between
    // lines the same paper.
    static void BalanceLines(int32_t width, int32_t height, int32_t along, int32_t across,
                             std::vector<uint64_t>& priorities);
};
