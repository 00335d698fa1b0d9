#pragma once

#include <cstdint>

#include "imaging/XRaster.h"

// An image that owns its pixel memory and presents it as a raster. Rows are
// padded to 4 bytes. Images are not copyable.
class XImage : public XRaster {
  public:
    XImage() = default;
    XImage(const XImage&) = delete;
    XImage& operator=(const XImage&) = delete;
    virtual ~XImage();

    // Lays out an image of the rectangle's size with rows top-down; the
    // contents are undefined. A size that memory cannot hold, or that no
    // byte count can express, raises kNoMemory and leaves the image empty.
    virtual void Create(const XRect& rect, int32_t pixelBytes);
    // Frees the pixels; the raster becomes empty.
    virtual void Reset();
    // Replaces the block by one of count undefined bytes (none for 0).
    // Raises kNoMemory with pixels null when that fails.
    virtual void Allocate(int32_t count);

    // Bytes per stored row for a width: width * pixelBytes rounded up to a
    // multiple of 4. Raises kNoMemory when that cannot be expressed.
    static int32_t RowBytes(int32_t width, int32_t pixelBytes);

    // Exchanges pixels and layout with another image, so a finished image
    // can replace one in use without a copy. Neither may be an XOffscreen,
    // whose tile map stays behind.
    void Swap(XImage& other);

    uint8_t* Pixels() const { return pixels; }
    bool HasPixels() const { return pixels != nullptr; }

  protected:
    // Create's allocation and layout with the given row direction.
    void Lay(const XRect& rect, int32_t pixelBytes, bool bottomUp);

    uint8_t* pixels = nullptr;  // owned; null when empty
};

// An image whose first row in memory is the bottom row, as the operating
// system expects device-independent bitmap bits.
class XBitmapImage : public XImage {
  public:
    void Create(const XRect& rect, int32_t pixelBytes) override;
};

// An image divided into tiles of 256 by 256 pixels that remembers which
// tiles have been drawn; the preview keeps one as its display cache.
class XOffscreen : public XImage {
  public:
    static constexpr int32_t kTileSize = 256;

    XOffscreen() = default;
    ~XOffscreen() override;

    // A new image whose tiles are all undrawn.
    void Create(const XRect& rect, int32_t pixelBytes) override;
    void Reset() override;

    // Takes the first undrawn tile that meets the rectangle (which lies
    // inside bounds), marking it drawn and giving its area; false and an
    // empty area when every such tile is drawn.
    bool TakeTileIn(const XRect& rect, XRect& area);
    // The same over the whole image; when no tile is left, also clears
    // pending.
    bool TakeAnyTile(XRect& area);
    // Clears pending when every tile is drawn.
    void UpdatePending();

    bool IsPending() const { return pending; }
    int32_t Columns() const { return columns; }
    int32_t Rows() const { return rows; }

  private:
    void ResetTiles();
    // The area of tile (column, row), clipped to bounds.
    XRect TileArea(int32_t column, int32_t row) const;

    uint8_t* tileMap = nullptr;  // owned; one byte per tile, 1 when drawn
    bool pending = true;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t tileWidth = kTileSize;
    int32_t tileHeight = kTileSize;
};
