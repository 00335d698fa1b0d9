/*
 * Checks the Windows drawing wrappers against real GDI objects. It covers display bitmaps built
 * from an XImage through a 256-entry palette, DrawBitmap copies into a memory context, object
 * selection by WSelectObject, and the release rules of WWindowDC and WBrush. It also checks that
 * empty rectangles draw nothing. Pixels are compared as COLORREF values, either by drawing into a
 * 32-bit top-down DIB section (Section) or by reading a bitmap back with GetDIBits (ReadBack).
 * Expected colours come from PaletteColour, which mirrors TestPalette entry by entry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "WinTestSupport.h"
#include "framework/win/WError.h"
#include "imaging/XImage.h"
#include "imaging/win/WDisplayBitmap.h"
#include "imaging/win/WObject.h"
#include "imaging/win/WSelectObject.h"
#include "imaging/win/WWindowDC.h"

namespace {

// The header of a 32-bit top-down device-independent bitmap.
BITMAPINFO TopDown32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows top-down, so row 0 comes first in memory and a pixel's
    // offset is simply (y * width + x) * 4.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

// A 32-bit top-down section that tests can read pixel by pixel.
class Section {
  public:
    Section(int width, int height) : width(width) {
        BITMAPINFO info = TopDown32(width, height);
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // Every byte is set to 0x11, so a pixel that nothing drew on reads as RGB(0x11, 0x11,
        // 0x11) and stands apart from drawn colours. The size is computed in size_t before the
        // multiply by four.
        std::memset(bits, 0x11, static_cast<size_t>(width) * height * 4);
    }
    ~Section() { DeleteObject(bitmap); }
    // Red, green and blue of a pixel as one COLORREF.
    COLORREF At(int x, int y) const {
        // A 32-bit row needs no padding, so the stride is width * 4. For example, pixel (1, 2) in
        // a section 6 wide starts at byte (2 * 6 + 1) * 4 = 52.
        const uint8_t* p = static_cast<const uint8_t*>(bits) + (y * width + x) * 4;
        // DIB bytes are stored as blue, green, red, reserved, so they are reversed into RGB order
        // here.
        return RGB(p[2], p[1], p[0]);
    }
    HBITMAP bitmap;
    void* bits = nullptr;
    int width;
};

std::vector<uint8_t> TestPalette() {
    // Three bytes per entry, in the red, green, blue order that PaletteColour rebuilds. Entry i is
    // (i, 255 - i, i / 2).
    std::vector<uint8_t> palette(256 * 3);
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<uint8_t>(i);
        palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
        palette[3 * i + 2] = static_cast<uint8_t>(i / 2);
    }
    return palette;
}

// Matches TestPalette. For example, index 12 gives RGB(12, 243, 6) and index 0 gives pure green.
COLORREF PaletteColour(int index) {
    return RGB(index, 255 - index, index / 2);
}

// Reads a bitmap back top-down, as 32-bit pixels.
std::vector<COLORREF> ReadBack(HBITMAP bitmap, int width, int height) {
    BITMAPINFO info = TopDown32(width, height);
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    HDC screen = GetDC(nullptr);
    // GetDIBits answers the number of rows copied. The expectation below catches a short or failed
    // read without stopping the test.
    int rows = GetDIBits(screen, bitmap, 0, height, bytes.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(height, rows);
    std::vector<COLORREF> pixels;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        pixels.push_back(RGB(bytes[i + 2], bytes[i + 1], bytes[i]));
    }
    return pixels;
}

TEST(WDrawingTest, DisplayBitmapShowsTheRasterTheRightWayUpThroughThePalette) {
    const std::vector<uint8_t> palette = TestPalette();
    // A top-down source whose corner is not at the origin, and odd sizes.
    XImage source;
    // The bounds run from (2, 1) to (7, 4), so the raster is 5 wide and 3 tall and its top-left
    // corner is not the origin.
    source.Create(XRect(2, 1, 7, 4), 1);
    for (int y = 1; y < 4; ++y) {
        // Each pixel holds 40 * y + x. The largest value, at (6, 3), is 126, so every value fits
        // in a byte and names its own palette entry.
        for (int x = 2; x < 7; ++x) *source.PixelAt(x, y) = static_cast<uint8_t>(40 * y + x);
    }
    HDC screen = GetDC(nullptr);
    WWindowDC dc(screen, false);
    struct Case {
        XRect rect;
    };
    // The cases ask for the whole raster, a rectangle hanging off the top-left that is mostly
    // outside the raster, and the single bottom-right pixel.
    const Case cases[] = {{XRect(2, 1, 7, 4)}, {XRect(0, 0, 4, 2)}, {XRect(6, 3, 7, 4)}};
    for (const Case& c : cases) {
        WBitmap bitmap(CreateDisplayBitmap(dc, source, palette.data(), c.rect));
        ASSERT_NE(nullptr, bitmap.Bitmap());
        std::vector<COLORREF> pixels = ReadBack(bitmap.Bitmap(), c.rect.Width(), c.rect.Height());
        for (int y = c.rect.top; y < c.rect.bottom; ++y) {
            for (int x = c.rect.left; x < c.rect.right; ++x) {
                // What the raster does not cover shows entry 0.
                const int index = source.bounds.Contains(x, y) ? 40 * y + x : 0;
                EXPECT_EQ(PaletteColour(index),
                          pixels[(y - c.rect.top) * c.rect.Width() + (x - c.rect.left)])
                    << x << "," << y;
            }
        }
    }
    // A rectangle of zero width, from left 3 to right 3, yields no bitmap at all.
    EXPECT_EQ(nullptr, CreateDisplayBitmap(dc, source, palette.data(), XRect(3, 3, 3, 9)));
    ReleaseDC(nullptr, screen);
}

TEST(WDrawingTest, DrawBitmapCopiesTheAskedPart) {
    const std::vector<uint8_t> palette = TestPalette();
    XImage source;
    source.Create(XRect(0, 0, 4, 2), 1);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) *source.PixelAt(x, y) = static_cast<uint8_t>(10 * y + x + 1);
    }
    HDC screen = GetDC(nullptr);
    // Passing true makes the wrapper create and own a memory context compatible with the screen,
    // as the release test below confirms. The screen context can therefore be released at once.
    WWindowDC memory(screen, true);
    ReleaseDC(nullptr, screen);
    Section target(6, 4);
    // Selecting the section into the memory context makes drawing land in bits the test can read
    // directly.
    WSelectObject selected(memory.Handle(), target.bitmap);
    WBitmap bitmap(CreateDisplayBitmap(memory, source, palette.data(), source.bounds));
    // Destination (1, 1)-(4, 3), 3 by 2, taken from source offset (1, 0). Target (1, 1) receives
    // source (1, 0) = 2, target (3, 1) receives source (3, 0) = 4, and target (1, 2) receives
    // source (1, 1) = 12. Column 4 and row 3 stay untouched.
    memory.DrawBitmap(XRect(1, 1, 4, 3), bitmap.Bitmap(), 1, 0);
    memory.DrawBitmap(XRect(0, 0, 6, 4), nullptr, 0, 0);  // draws nothing
    // GDI may batch calls, so it is flushed before the section's memory is read directly.
    GdiFlush();
    EXPECT_EQ(RGB(0x11, 0x11, 0x11), target.At(0, 0));
    EXPECT_EQ(PaletteColour(2), target.At(1, 1));
    EXPECT_EQ(PaletteColour(4), target.At(3, 1));
    EXPECT_EQ(PaletteColour(12), target.At(1, 2));
    EXPECT_EQ(RGB(0x11, 0x11, 0x11), target.At(4, 1));
    EXPECT_EQ(RGB(0x11, 0x11, 0x11), target.At(1, 3));
}

TEST(WDrawingTest, AFailedSelectionRestoresNothing) {
    HDC screen = GetDC(nullptr);
    WWindowDC first(screen, true);
    WWindowDC second(screen, true);
    ReleaseDC(nullptr, screen);
    Section section(4, 4);
    // This is the bitmap a fresh memory context starts with; the refused selection must leave it
    // in place.
    HGDIOBJ stock = GetCurrentObject(second.Handle(), OBJ_BITMAP);
    {
        WSelectObject held(first.Handle(), section.bitmap);
        EXPECT_TRUE(held.IsSelected());
        EXPECT_EQ(section.bitmap, GetCurrentObject(first.Handle(), OBJ_BITMAP));
        // A bitmap can be selected into one context only.
        SetLastError(0);
        // Either outcome is accepted: the wrapper may throw WError, or it may build an object
        // whose IsSelected is false.
        try {
            WSelectObject refused(second.Handle(), section.bitmap);
            EXPECT_FALSE(refused.IsSelected());
        } catch (const WError&) {
        }
        EXPECT_EQ(stock, GetCurrentObject(second.Handle(), OBJ_BITMAP));
        EXPECT_EQ(section.bitmap, GetCurrentObject(first.Handle(), OBJ_BITMAP));
    }
    // The successful selection put the replaced bitmap back.
    EXPECT_NE(section.bitmap, GetCurrentObject(first.Handle(), OBJ_BITMAP));
}

TEST(WDrawingTest, WrappersReleaseOnlyWhatTheyOwn) {
    HDC screen = GetDC(nullptr);
    HDC given = CreateCompatibleDC(screen);
    HDC made;
    {
        WWindowDC wrapped(given, false);
        WWindowDC owned(screen, true);
        made = owned.Handle();
        EXPECT_EQ(given, wrapped.Handle());
        EXPECT_EQ(static_cast<DWORD>(OBJ_MEMDC), GetObjectType(made));
    }
    EXPECT_EQ(static_cast<DWORD>(OBJ_MEMDC), GetObjectType(given));
    EXPECT_EQ(0u, GetObjectType(made));
    DeleteDC(given);
    ReleaseDC(nullptr, screen);

    HGDIOBJ brushHandle;
    {
        // A solid brush. Once the wrapper leaves scope, GetObjectType answers 0 for its handle,
        // which shows it was deleted.
        WBrush brush(BS_SOLID, RGB(1, 2, 3), 0);
        brushHandle = brush.Handle();
        EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(brushHandle));
    }
    EXPECT_EQ(0u, GetObjectType(brushHandle));
}

TEST(WDrawingTest, EmptyRectanglesDrawNothing) {
    HDC screen = GetDC(nullptr);
    WWindowDC memory(screen, true);
    ReleaseDC(nullptr, screen);
    Section target(4, 4);
    WSelectObject selected(memory.Handle(), target.bitmap);
    WBrush brush(BS_SOLID, RGB(200, 0, 0), 0);
    // A zero-width rectangle, one whose right edge lies left of its left edge, and a zero-height
    // one.
    const XRect empties[] = {XRect(2, 0, 2, 4), XRect(3, 0, 1, 4), XRect(0, 2, 4, 2)};
    for (const XRect& r : empties) {
        EXPECT_NO_THROW(memory.FillRect(r, brush.Brush()));
        EXPECT_NO_THROW(memory.DrawEdge(r, EDGE_SUNKEN, BF_RECT));
    }
    GdiFlush();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(RGB(0x11, 0x11, 0x11), target.At(x, y));
    }
    memory.FillRect(XRect(1, 1, 3, 2), brush.Brush());
    // The default pen is black, and LineTo leaves out its end point. The row-3 line from x 0 to 4
    // therefore blackens (2, 3) and stays inside the 4-wide section.
    memory.MoveTo(0, 3);
    memory.LineTo(4, 3);
    GdiFlush();
    EXPECT_EQ(RGB(200, 0, 0), target.At(2, 1));
    EXPECT_EQ(RGB(0, 0, 0), target.At(2, 3));
}

}  // namespace
