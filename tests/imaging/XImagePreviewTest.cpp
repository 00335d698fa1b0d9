/*
 * Tests XImagePreview's rendering against the sampling rules of ExpectedPixel, and its painting
 * against the cache states. The render tests cover odd sizes, every zoom step, scrolling near the
 * 16.16 limit, raster layouts and rectangles beyond the image. The paint tests use
 * RecordingPreview to log which pieces are rendered and presented. PaintRegion paints one band of
 * about 65536 pixels and shrinks the rect it is given to what is left, so a caller repeats it
 * until the rect is empty. With a cache, 256 by 256 tiles are rendered once and later paints only
 * present them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PreviewTestSupport.h"

namespace {

// Renders rect of the view into a fresh image and counts the pixels that
// differ from the sampling rules.
int32_t WrongPixels(XImagePreview& preview, const XRaster& image, const XRect& rect,
                    int32_t targetBytes = 1) {
    // The target covers rect exactly in view coordinates, so its pixels are read back at the same
    // x and y.
    XImage target;
    target.Create(rect, targetBytes);
    preview.Render(target, rect);
    int32_t wrong = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        for (int32_t x = rect.left; x < rect.right; ++x) {
            // With three target bytes each channel is checked, and ExpectedPixel reuses the last
            // source byte when the source has fewer, so a grey source must fill all three alike.
            for (int32_t k = 0; k < targetBytes; ++k) {
                if (target.PixelAt(x, y)[k] != ExpectedPixel(preview, image, x, y, k)) ++wrong;
            }
        }
    }
    return wrong;
}

TEST(XImagePreview, RenderSamplesOddSizedImagesAtEveryStep) {
    struct Size {
        int32_t width, height;
    };
    // A single pixel and thin strips make the clipped boxes at the right and bottom edges take up
    // most of the image.
    const Size sizes[] = {{1, 1}, {1, 23}, {37, 19}, {61, 3}, {97, 89}};
    for (const Size& size : sizes) {
        PatternImage pattern(size.width, size.height, uint32_t(size.width * 100 + size.height));
        for (int32_t step : XPreview::kZoomSteps) {
            XImagePreview preview;
            preview.SetViewSize(331, 257);
            preview.SetImage(&pattern.raster);
            preview.SetStep(step);
            preview.SetScroll(5, 3);
            XRect visible = preview.ImageRect();
            // Steps at which the scrolled image lies wholly outside the view are skipped.
            if (!visible.Intersect(XRect(0, 0, 331, 257))) continue;
            EXPECT_EQ(WrongPixels(preview, pattern.raster, visible), 0)
                << size.width << "x" << size.height << " at " << step;
            // A piece that starts inside the image.
            XRect piece(visible.left + 3, visible.top + 2, visible.left + 40, visible.top + 11);
            // Intersect clips the piece to the visible part and returns false when nothing
            // remains.
            if (piece.Intersect(visible)) {
                EXPECT_EQ(WrongPixels(preview, pattern.raster, piece), 0)
                    << size.width << "x" << size.height << " piece at " << step;
            }
        }
    }
}

// The far end of the largest image at every step: positions there are near
// 2^31 in 16.16 units.
TEST(XImagePreview, RenderReachesTheFarEndOfTheLargestImage) {
    struct Size {
        int32_t width, height;
    };
    for (const Size size : {Size{30000, 3}, Size{2, 30000}}) {
        PatternImage pattern(size.width, size.height);
        for (int32_t step : XPreview::kZoomSteps) {
            XImagePreview preview;
            preview.SetViewSize(97, 89);
            preview.SetImage(&pattern.raster);
            preview.SetStep(step);
            // The scroll is far beyond the image; the assert below requires that the preview still
            // leaves part of the image in view.
            preview.SetScroll(1 << 30, 1 << 30);
            XRect visible = preview.ImageRect();
            ASSERT_TRUE(visible.Intersect(XRect(0, 0, 97, 89)));
            EXPECT_EQ(WrongPixels(preview, pattern.raster, visible), 0)
                << size.width << "x" << size.height << " at " << step;
        }
    }
}

TEST(XImagePreview, RenderReadsAnyRasterLayoutIntoOneOrThreeBytes) {
    // A bottom-up three-byte raster, as a device-independent bitmap lays it out.
    const int32_t width = 13, height = 7, rowBytes = 40;
    std::vector<uint8_t> bytes(size_t(rowBytes) * height);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + i / 5);
    XRaster raster;
    // The negative row stride walks rows backwards through memory, the way a bottom-up bitmap is
    // stored.
    raster.Set(bytes.data(), XRect(0, 0, width, height), 3, -rowBytes, 3);
    PatternImage grey(width, height);
    // These steps lie above, at and below 0x10000: 0x140000 averages 20 by 20 boxes, while 0x5555
    // enlarges about three times.
    for (int32_t step : {0x140000, 0x30000, 0x10000, 0x5555}) {
        for (int32_t targetBytes : {1, 3}) {
            for (const XRaster* source : {&raster, &grey.raster}) {
                XImagePreview preview;
                preview.SetViewSize(200, 100);
                preview.SetImage(source);
                preview.SetStep(step);
                EXPECT_EQ(WrongPixels(preview, *source, preview.ImageRect(), targetBytes), 0)
                    << step << " " << targetBytes << " " << source->pixelBytes;
            }
        }
    }
}

TEST(XImagePreview, RenderStaysInsideTheImageForAnyRect) {
    PatternImage pattern(9, 5);
    XImagePreview preview;
    preview.SetViewSize(100, 80);
    preview.SetImage(&pattern.raster);
    for (int32_t step : {0x30000, 0x10000, 0x2AAA}) {
        preview.SetStep(step);
        XImage target;
        target.Create(XRect(-50, -50, 150, 150), 1);
        // Pre-filling with 0xEE shows whether Render wrote anything outside the image rectangle.
        std::fill(target.Pixels(), target.Pixels() + 200 * 200, uint8_t(0xEE));
        preview.Render(target, target.bounds);  // larger than the image on every side
        const XRect& at = preview.ImageRect();
        for (int32_t y = -50; y < 150; ++y) {
            for (int32_t x = -50; x < 150; ++x) {
                const uint8_t value = *target.PixelAt(x, y);
                if (at.Contains(x, y)) {
                    ASSERT_EQ(value, ExpectedPixel(preview, pattern.raster, x, y)) << x << "," << y;
                } else {
                    ASSERT_EQ(value, 0xEE) << x << "," << y;
                }
            }
        }
    }
}

TEST(XImagePreview, PaintWithoutCacheRendersBandsOfTemporaryPieces) {
    PatternImage pattern(300, 300);
    RecordingPreview preview;  // no cache budget
    preview.SetViewSize(300, 300);
    preview.SetImage(&pattern.raster);
    // With a cacheBudget of zero, the preview keeps no cache.
    ASSERT_EQ(preview.CacheState(), XPreview::kNoCache);

    XRect rect(0, 0, 300, 300);
    // Each band is rendered in pieces at most 256 wide, so a 300-wide band needs two pieces, and
    // rect is left holding the unpainted remainder.
    preview.PaintRegion(rect);  // 65536 / 300 = 218 rows
    EXPECT_EQ(rect, XRect(0, 218, 300, 300));
    preview.PaintRegion(rect);
    EXPECT_TRUE(rect.IsEmpty());
    const std::vector<XRect> expected = {
        {0, 0, 256, 218}, {256, 0, 300, 218}, {0, 218, 256, 300}, {256, 218, 300, 300}};
    EXPECT_EQ(preview.presents, expected);
    EXPECT_EQ(preview.renders, expected);
    EXPECT_EQ(preview.wrongPixels, 0);

    XRect outside(-20, -20, 0, 500);
    // A rect wholly outside the view is emptied without anything being rendered or presented.
    preview.PaintRegion(outside);
    EXPECT_TRUE(outside.IsEmpty());
    EXPECT_EQ(preview.presents.size(), expected.size());
}

TEST(XImagePreview, PaintFillsWholeCacheTilesOnceAndThenOnlyPresents) {
    PatternImage pattern(300, 300);
    RecordingPreview preview;
    preview.cacheBudget = 1 << 20;
    preview.SetViewSize(300, 300);
    preview.SetImage(&pattern.raster);
    // A budget of 1 << 20 pixels holds the whole 300 by 300 image.
    ASSERT_EQ(preview.CacheState(), XPreview::kWholeCache);

    XRect rect(10, 0, 290, 300);
    preview.PaintRegion(rect);  // 65536 / 280 = 234 rows
    EXPECT_EQ(rect, XRect(10, 234, 290, 300));
    // The band ends at row 234, but the tiles it touches are rendered whole: 256 high, and clipped
    // at the view's 300 width.
    EXPECT_EQ(preview.renders, (std::vector<XRect>{{0, 0, 256, 256}, {256, 0, 300, 256}}));
    preview.PaintRegion(rect);
    EXPECT_TRUE(rect.IsEmpty());
    // The second paint renders only the two lower tiles, because the upper ones are already
    // filled.
    EXPECT_EQ(preview.renders.size(), 4u);
    EXPECT_FALSE(preview.Cache().IsPending());

    preview.renders.clear();
    preview.presents.clear();
    rect = XRect(0, 0, 300, 300);
    preview.PaintRegion(rect);  // complete cache: all at once
    EXPECT_TRUE(rect.IsEmpty());
    EXPECT_TRUE(preview.renders.empty());
    EXPECT_EQ(preview.presents.size(), 4u);
    EXPECT_EQ(preview.wrongPixels, 0);
}

TEST(XImagePreview, PaintFillsAVisibleCacheTileByTile) {
    PatternImage pattern(700, 500);
    RecordingPreview preview;
    preview.cacheBudget = 300 * 300;
    preview.SetViewSize(300, 300);
    preview.SetImage(&pattern.raster);
    preview.SetScroll(123, 45);
    // 90000 pixels cannot hold the 700 by 500 image but can hold the 300 by 300 view, so only the
    // visible part is cached.
    ASSERT_EQ(preview.CacheState(), XPreview::kVisibleCache);

    XRect rect(0, 0, 300, 300);
    int calls = 0;
    while (!rect.IsEmpty() && calls < 10) {
        preview.PaintRegion(rect);
        ++calls;
    }
    EXPECT_EQ(calls, 2);  // 65536 / 300 = 218 rows, then the rest
    // The tiles line up with the view's origin, not the image's, even though the view is scrolled.
    EXPECT_EQ(preview.renders,
              (std::vector<XRect>{
                  {0, 0, 256, 256}, {256, 0, 300, 256}, {0, 256, 256, 300}, {256, 256, 300, 300}}));
    EXPECT_EQ(preview.wrongPixels, 0);
    EXPECT_FALSE(preview.Cache().IsPending());
}

TEST(XImagePreview, BackgroundRenderingFillsAWholeImageCacheTileByTile) {
    PatternImage pattern(600, 300);
    // The first budget fits the whole 600 by 300 image; the second fits only the 200 by 200 view.
    for (int64_t budget : {int64_t(600 * 300), int64_t(200 * 200)}) {
        RecordingPreview preview;
        preview.cacheBudget = budget;
        preview.SetViewSize(200, 200);
        preview.SetImage(&pattern.raster);
        // Ten calls are more than the six tiles, so the extra calls must do nothing.
        for (int i = 0; i < 10; ++i) preview.RenderNextTile();
        if (preview.CacheState() == XPreview::kWholeCache) {
            EXPECT_EQ(preview.renders.size(), 6u);  // 3 by 2 tiles
            EXPECT_FALSE(preview.Cache().IsPending());
            XRect rect(0, 0, 200, 200);
            preview.PaintRegion(rect);
            // Painting after the background rendering presents from the filled cache without
            // rendering anything.
            EXPECT_EQ(preview.renders.size(), 6u);
            EXPECT_EQ(preview.wrongPixels, 0);
        } else {
            EXPECT_EQ(preview.CacheState(), XPreview::kVisibleCache);
            // When only the visible part is cached, background rendering renders nothing.
            EXPECT_TRUE(preview.renders.empty());
        }
    }
}

TEST(XImagePreview, PaintOfAViewWiderThanABandStillAdvances) {
    PatternImage pattern(70000, 2);
    RecordingPreview preview;
    preview.SetViewSize(70000, 2);
    preview.SetImage(&pattern.raster);
    XRect rect(0, 0, 70000, 2);
    preview.PaintRegion(rect);
    // A band of 65536 pixels holds less than one 70000-pixel row, yet each paint still takes at
    // least one row.
    EXPECT_EQ(rect, XRect(0, 1, 70000, 2));
    preview.PaintRegion(rect);
    EXPECT_TRUE(rect.IsEmpty());
    EXPECT_EQ(preview.wrongPixels, 0);
}

}  // namespace
