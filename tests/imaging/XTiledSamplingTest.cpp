/*
 * Tests that a tiled preview fills its whole view with copies of a small tile at any zoom and
 * scroll. Each pixel of the 5 x 3 tile holds 10 * y + x, so a view pixel's value names the tile
 * pixel it shows. The first test enlarges at three steps and scrolls by growing amounts, then
 * checks a 50 % reduction against box averages of the copies. The second test checks that turning
 * tiling on and back off gives back the untiled image rect.
 */
#include <gtest/gtest.h>

#include "imaging/XImage.h"
#include "imaging/XImagePreview.h"

namespace {

// A 5 x 3 tile whose every pixel differs.
void MakeTile(XImage& tile) {
    tile.Create(XRect(0, 0, 5, 3), 1);
    for (int32_t y = 0; y < 3; ++y) {
        // Values run 0 to 24 and all differ, so they fit a byte; pixel (3, 2), for example, holds
        // 23.
        for (int32_t x = 0; x < 5; ++x) *tile.PixelAt(x, y) = static_cast<uint8_t>(10 * y + x);
    }
}

// The whole view as the preview draws it.
void Draw(XImagePreview& preview, XImage& view) {
    // The view image matches the preview's view size, so Render writes every pixel the check below
    // reads.
    view.Create(XRect(0, 0, preview.ViewWidth(), preview.ViewHeight()), 1);
    preview.Render(view, XRect(0, 0, preview.ViewWidth(), preview.ViewHeight()));
}

TEST(XTiledSampling, TheViewIsFilledWithCopiesAtEveryZoomWithoutAnEnd) {
    XImage tile;
    MakeTile(tile);
    struct Case {
        int32_t step;
        int32_t magnify;  // view pixels per tile pixel; 0 for the reduced one
    };
    const Case cases[] = {{0x10000, 1}, {0x8000, 2}, {0x4000, 4}};
    for (const Case& c : cases) {
        XImagePreview preview;
        preview.SetViewSize(64, 48);
        preview.SetStep(c.step);
        preview.SetImage(&tile);
        preview.SetTiled(true);
        // With tiling on, the image rect must reach past both sides of the 64-pixel view, so no
        // edge of the image is visible.
        EXPECT_TRUE(preview.ImageRect().left <= 0 && preview.ImageRect().right >= 64);
        XImage view;
        // Moves add to the current scroll, so the scroll goes 0, 1, 8, then 100008 past its start;
        // the last move checks that a far scroll still wraps.
        for (int32_t move : {0, 1, 7, 100000}) {
            preview.SetScroll(preview.ScrollX() + move, preview.ScrollY() + move);
            Draw(preview, view);
            // The scroll is read back rather than taken from the move, so the expectation follows
            // whatever scroll the preview settled on.
            const int32_t x0 = preview.ScrollX();
            const int32_t y0 = preview.ScrollY();
            for (int32_t y = 0; y < 48; ++y) {
                for (int32_t x = 0; x < 64; ++x) {
                    // Example: magnify 2, x = 3 and x0 = 8 give (3 + 8) / 2 = 5, and 5 % 5 = 0, so
                    // tile column 0.
                    const int32_t tx = (x + x0) / c.magnify % 5;
                    const int32_t ty = (y + y0) / c.magnify % 3;
                    ASSERT_EQ(*view.PixelAt(x, y), 10 * ty + tx)
                        << "step " << c.step << " at " << x << ", " << y << " moved " << move;
                }
            }
        }
    }
    // Below 100 % each view pixel averages the box of copies it covers: at
    // 50 % over 5 x 3 copies the rows and columns pair up across the seams.
    XImagePreview preview;
    preview.SetViewSize(10, 6);
    preview.SetImage(&tile);
    preview.SetTiled(true);
    preview.ZoomCentred(0x20000);
    XImage view;
    Draw(preview, view);
    // At 0x20000 each view pixel covers 2 x 2 tile pixels, so doubling the scroll gives the
    // tile-space origin of the view.
    const int64_t px = int64_t(preview.ScrollX()) * 2;
    const int64_t py = int64_t(preview.ScrollY()) * 2;
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            int32_t sum = 0;
            for (int32_t b = 0; b < 4; ++b) {
                // b walks the 2 x 2 box: b / 2 is the row and b % 2 the column, and the modulos
                // wrap across the seams. For example, columns 4 and 5 % 5 = 0 average tile columns
                // 4 and 0.
                sum += 10 * ((py + 2 * y + b / 2) % 3) + (px + 2 * x + b % 2) % 5;
            }
            // Integer division, so the expected average is truncated.
            EXPECT_EQ(*view.PixelAt(x, y), sum / 4) << x << ", " << y;
        }
    }
}

TEST(XTiledSampling, UntiledThePreviewShowsOneCopyAsBefore) {
    XImage tile;
    MakeTile(tile);
    XImagePreview preview;
    preview.SetViewSize(64, 48);
    preview.SetImage(&tile);
    const XRect before = preview.ImageRect();
    preview.SetTiled(true);
    preview.SetTiled(false);
    // Tiling on and then off must not leave any change in the rect.
    EXPECT_EQ(preview.ImageRect(), before);
    EXPECT_EQ(preview.ImageWidth(), 5);
    EXPECT_EQ(preview.ScrollX(), 0);
}

}  // namespace
