#pragma once

#include <cstdint>

#include "framework/XRect.h"
#include "framework/win/WinApi.h"

class WWindowDC;
class XRaster;

// A new bitmap, compatible with the context, of the given area of a one-byte
// raster coloured through the palette (256 entries of red, green, blue). Parts
// of the area that the raster does not cover show palette entry 0. An empty
// area gives null; a failure raises the last system error (null when there
// is none). The caller owns the bitmap, usually through a WBitmap.
HBITMAP CreateDisplayBitmap(const WWindowDC& dc, const XRaster& raster, const uint8_t* palette,
                            const XRect& rect);
