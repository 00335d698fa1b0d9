/*
 * Implements images that own their pixel memory on top of XRaster. Allocate holds the malloc
 * block, and Lay sizes rows with RowBytes, allocates, and hands the block to Set with a negated
 * row step when bottom-up; any failure in Lay empties the raster before rethrowing. XBitmapImage
 * reuses Lay bottom-up. XOffscreen adds a zeroed map of one byte per tile, built after the image;
 * TakeTileIn and TakeAnyTile each mark and return at most one undrawn tile per call, and pending
 * records whether an undrawn tile may remain.
 */
#include "imaging/XImage.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "framework/XError.h"

XImage::~XImage() {
    std::free(pixels);
}

// Frees before allocating, so on failure pixels is already null rather than pointing at freed
// memory; a count of zero or less leaves the image without pixels.
void XImage::Allocate(int32_t count) {
    std::free(pixels);
    pixels = nullptr;
    if (count <= 0) return;
    void* block = std::malloc(static_cast<size_t>(count));
    if (!block) XError::Throw(XError::kNoMemory);
    pixels = static_cast<uint8_t*>(block);
}

int32_t XImage::RowBytes(int32_t width, int32_t pixelBytes) {
    // Adds 3, then clears the low two bits: width 5 at 3 bytes is 15 + 3 = 18, masked to 16. The
    // 64-bit product keeps wide images from wrapping; a negative width or pixelBytes gives a
    // negative count, which is rejected.
    const int64_t bytes = (static_cast<int64_t>(width) * pixelBytes + 3) & ~int64_t(3);
    if (bytes < 0 || bytes > INT32_MAX) XError::Throw(XError::kNoMemory);
    return static_cast<int32_t>(bytes);
}

void XImage::Lay(const XRect& rect, int32_t pixelBytes, bool bottomUp) {
    try {
        // Drops the old block first, so no failure below can leave the raster describing freed
        // memory; the catch resets and rethrows, and callers see either a complete image or an
        // empty one.
        Allocate(0);
        // An empty rect gives zero bytes, and Allocate(0) then leaves pixels null.
        const int32_t width = rect.IsEmpty() ? 0 : rect.Width();
        const int32_t height = rect.IsEmpty() ? 0 : rect.Height();
        const int32_t rowBytes = RowBytes(width, pixelBytes);
        const int64_t total = static_cast<int64_t>(rowBytes) * height;
        // Byte counts are 32-bit; a larger image cannot be addressed.
        if (total > INT32_MAX) XError::Throw(XError::kNoMemory);
        Allocate(static_cast<int32_t>(total));
        // The pixel step equals pixelBytes, so pixels are packed within a row and only rows carry
        // padding.
        Set(pixels, rect, pixelBytes, bottomUp ? -rowBytes : rowBytes, pixelBytes);
        if (bottomUp && pixelBytes == 1) SetChannels(0, 0, 0, 0);
    } catch (...) {
        Reset();
        throw;
    }
}

void XImage::Create(const XRect& rect, int32_t pixelBytes) {
    Lay(rect, pixelBytes, false);
}

// Swaps the XRaster part by value, then the owned pointer, so each image's layout keeps describing
// the block it now owns.
void XImage::Swap(XImage& other) {
    std::swap(static_cast<XRaster&>(*this), static_cast<XRaster&>(other));
    std::swap(pixels, other.pixels);
}

void XImage::Reset() {
    Allocate(0);
    Set(nullptr, XRect(), 0, 0, 0);
}

void XBitmapImage::Create(const XRect& rect, int32_t pixelBytes) {
    Lay(rect, pixelBytes, true);
}

XOffscreen::~XOffscreen() {
    std::free(tileMap);
}

void XOffscreen::ResetTiles() {
    std::free(tileMap);
    tileMap = nullptr;
    pending = true;
    columns = 0;
    rows = 0;
}

void XOffscreen::Create(const XRect& rect, int32_t pixelBytes) {
    // Clears the old map before the image is laid out, so if XImage::Create throws no stale map
    // remains.
    ResetTiles();
    XImage::Create(rect, pixelBytes);
    const int32_t width = bounds.IsEmpty() ? 0 : bounds.Width();
    const int32_t height = bounds.IsEmpty() ? 0 : bounds.Height();
    // Tile counts round up from the laid-out bounds: a 600 by 300 image gives 3 columns and 2
    // rows.
    columns = static_cast<int32_t>((static_cast<int64_t>(width) + tileWidth - 1) / tileWidth);
    rows = static_cast<int32_t>((static_cast<int64_t>(height) + tileHeight - 1) / tileHeight);
    const int64_t count = static_cast<int64_t>(columns) * rows;
    if (count > 0) {
        // calloc zeroes the map, so every tile starts undrawn; an empty image gets no map.
        tileMap = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(count), 1));
        if (!tileMap) {
            // Releasing the pixels too keeps the image either complete or empty; this path raises
            // std::bad_alloc rather than kNoMemory.
            Reset();
            throw std::bad_alloc();
        }
    }
}

void XOffscreen::Reset() {
    ResetTiles();
    XImage::Reset();
}

XRect XOffscreen::TileArea(int32_t column, int32_t row) const {
    // Places a full tile at its offset from the top-left of bounds, then clips it to bounds so
    // edge tiles shrink: in a 600-wide image, column 2 keeps only 88 pixels.
    XRect area(column * tileWidth + bounds.left, row * tileHeight + bounds.top, 0, 0);
    area.SetSize(tileWidth, tileHeight);
    area.Intersect(bounds);
    return area;
}

bool XOffscreen::TakeTileIn(const XRect& rect, XRect& area) {
    if (tileMap && !rect.IsEmpty()) {
        XRect local = rect;
        // Works in pixels relative to the map. Callers loop until false, since each call marks
        // only one tile.
        local.Offset(-bounds.left, -bounds.top);
        // Clamp to the map so that a rectangle reaching past bounds cannot
        // address bytes outside it.
        const int32_t firstRow = local.top < 0 ? 0 : local.top / tileHeight;
        const int32_t firstColumn = local.left < 0 ? 0 : local.left / tileWidth;
        // right and bottom are exclusive, hence the minus 1: local rows 0 to 256 touch only tile
        // row 0.
        int32_t lastRow = (local.bottom - 1) / tileHeight;
        int32_t lastColumn = (local.right - 1) / tileWidth;
        if (lastRow >= rows) lastRow = rows - 1;
        if (lastColumn >= columns) lastColumn = columns - 1;
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            for (int32_t column = firstColumn; column <= lastColumn; ++column) {
                uint8_t& drawn = tileMap[static_cast<ptrdiff_t>(row) * columns + column];
                if (drawn == 0) {
                    drawn = 1;
                    area = TileArea(column, row);
                    return true;
                }
            }
        }
    }
    area = XRect();
    return false;
}

bool XOffscreen::TakeAnyTile(XRect& area) {
    // Once a scan has found nothing, later calls return at once until ResetTiles sets pending
    // again.
    if (!pending) {
        area = XRect();
        return false;
    }
    const int64_t count = static_cast<int64_t>(columns) * rows;
    // Each call rescans in row-major order from the first tile.
    for (int64_t index = 0; tileMap && index < count; ++index) {
        if (tileMap[index] == 0) {
            tileMap[index] = 1;
            // Index 7 with 3 columns is column 1, row 2.
            area = TileArea(static_cast<int32_t>(index % columns),
                            static_cast<int32_t>(index / columns));
            return true;
        }
    }
    area = XRect();
    pending = false;
    return false;
}

// Leaves pending set while any tile is undrawn; with no map the scan is skipped and pending is
// cleared.
void XOffscreen::UpdatePending() {
    const int64_t count = static_cast<int64_t>(columns) * rows;
    for (int64_t index = 0; tileMap && index < count; ++index) {
        if (tileMap[index] == 0) return;
    }
    pending = false;
}
