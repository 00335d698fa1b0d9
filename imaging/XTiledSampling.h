#pragma once

#include <cstdint>

#include "framework/XRect.h"

class XRaster;

// The tiled view of a tone image: the tile repeated without end in both
// directions, sampled at the preview's zoom, so that seams and beats between
// the copies show as they would in print.
namespace XTiledSampling {

// The side of the plane of copies, in image pixels: whole copies of the tile
// reaching about this far, so that scrolling and dragging run on through
// tens of thousands of copies.
constexpr int32_t kPlaneReach = 1 << 20;

// Copies across a plane for a tile side (at least one).
int32_t Copies(int32_t side);

// Draws the view pixels walk of target (view coordinates), whose top-left
// pixel lies at the 16.16 plane position (left, top), from the tile: the
// nearest pixel at 100 % and larger, below it the average of the box of
// plane pixels each view pixel covers, wrapping around the tile's edges.
void Render(const XRaster& tile, XRaster& target, const XRect& walk, int64_t left, int64_t top,
            int32_t step);

}  // namespace XTiledSampling
