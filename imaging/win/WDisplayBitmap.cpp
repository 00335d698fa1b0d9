/*
 * Makes a GDI bitmap of one raster channel over rect. It copies the channel into a zeroed 8-bit
 * image, builds a 256-entry colour table from a palette of RGB triples, and calls CreateDIBitmap,
 * throwing the last error if that fails. An empty rect returns nullptr without touching GDI.
 */
#include "imaging/win/WDisplayBitmap.h"

#include <cstring>
#include <vector>

#include "framework/win/WError.h"
#include "imaging/XImage.h"
#include "imaging/win/WWindowDC.h"

namespace {
const int kBitCount = 8;
const int kColourCount = 1 << kBitCount;
const size_t kHeaderSize = sizeof(BITMAPINFOHEADER);  // 40
}  // namespace

HBITMAP CreateDisplayBitmap(const WWindowDC& dc, const XRaster& raster, const uint8_t* palette,
                            const XRect& rect) {
    if (rect.IsEmpty()) return nullptr;
    XBitmapImage bits;
    bits.Create(rect, 1);
    // Zeroed so that pixels outside the raster's bounds, and any row padding, come out as palette
    // entry 0.
    std::memset(bits.Pixels(), 0,
                static_cast<size_t>(XImage::RowBytes(rect.Width(), 1)) * rect.Height());
    raster.CopyTo(bits);

    std::vector<uint8_t> info(kHeaderSize + 4 * kColourCount, 0);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    header->biSize = static_cast<DWORD>(kHeaderSize);
    header->biWidth = rect.Width();
    header->biHeight = rect.Height();  // positive: rows bottom-up
    header->biPlanes = 1;
    header->biBitCount = kBitCount;
    auto* colours = reinterpret_cast<RGBQUAD*>(info.data() + kHeaderSize);
    for (int i = 0; i < kColourCount; ++i) {
        // The palette must hold 768 bytes, three per entry in red, green, blue order. RGBQUAD
        // stores blue first, so each field is set by name.
        colours[i].rgbRed = palette[3 * i];
        colours[i].rgbGreen = palette[3 * i + 1];
        colours[i].rgbBlue = palette[3 * i + 2];
        colours[i].rgbReserved = 0;
    }
    HBITMAP bitmap = CreateDIBitmap(dc.Handle(), header, CBM_INIT, bits.Pixels(),
                                    reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    if (!bitmap) WError::ThrowLastError();
    return bitmap;
}
