/*
 * Checks the pixel memory layout that XImage, XBitmapImage and XRaster build from bounds, steps
 * and an origin, and the tiling that XOffscreen lays over it. Create pads each row to a multiple
 * of four bytes, and XBitmapImage keeps its rows bottom-up. CopyTo copies only where two images'
 * bounds overlap. A size that cannot be held raises kNoMemory and leaves the image empty.
 * XOffscreen hands out each 256-pixel tile once until UpdatePending or Create marks them all
 * pending again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "TestSupport.h"
#include "framework/XError.h"
#include "imaging/XImage.h"

namespace {

TEST(XImage, RowsArePaddedToFourBytes) {
    struct Case {
        int32_t width, pixelBytes, rowBytes;
    };
    // Each case is width, bytes per pixel and the expected row step: 5 pixels of 3 bytes is 15
    // bytes, padded to 16; a width of 0 gives a row step of 0 and no pixels.
    const Case cases[] = {{1, 1, 4}, {4, 1, 4}, {5, 1, 8}, {5, 3, 16}, {3, 3, 12}, {0, 3, 0}};
    for (const Case& c : cases) {
        XImage image;
        image.Create(XRect(2, 3, 2 + c.width, 5), c.pixelBytes);
        EXPECT_EQ(image.rowStep, c.rowBytes) << c.width << "x" << c.pixelBytes;
        EXPECT_EQ(image.pixelStep, c.pixelBytes);
        EXPECT_EQ(image.origin, image.Pixels());
        EXPECT_EQ(image.HasPixels(), c.width > 0);
    }
}

TEST(XImage, BitmapImageStoresRowsBottomUp) {
    XBitmapImage image;
    image.SetChannels(1, 2, 3, 4);
    image.Create(XRect(0, 0, 5, 7), 1);
    // Five one-byte pixels pad to 8 bytes, and the step is negative because each row lies below
    // the next in memory.
    EXPECT_EQ(image.rowStep, -8);
    // The origin is the top row (y 0), which is the last of the 7 rows in memory, so it lies 6
    // rows of 8 bytes past Pixels().
    EXPECT_EQ(image.origin, image.Pixels() + 6 * 8);
    // Channels set before a one-byte Create do not survive it: each offset reads 0 afterwards.
    for (int32_t offset : image.channelOffset) EXPECT_EQ(offset, 0);
    EXPECT_EQ(image.PixelAt(0, 6), image.Pixels());
}

TEST(XImage, NegativePixelStepStartsAtTheLastPixel) {
    uint8_t memory[12] = {};
    XRaster raster;
    // With a pixel step of -1 and a row step of -4 over a 4 by 3 area, the origin is memory + 3 *
    // 1 + 2 * 4 = 11, and PixelAt(13, 12) = 11 - 3 - 8 = 0.
    raster.Set(memory, XRect(10, 10, 14, 13), -1, -4, 1);
    EXPECT_EQ(raster.origin, memory + 11);
    EXPECT_EQ(raster.PixelAt(13, 12), memory);
}

TEST(XImage, CopyToTurnsTopDownIntoBottomUpOverTheCommonArea) {
    XImage source;
    source.Create(XRect(0, 0, 3, 2), 1);
    const uint8_t values[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int y = 0; y < 2; ++y) std::memcpy(source.PixelAt(0, y), values[y], 3);

    XBitmapImage target;
    // The target spans x 1 to 5, so only source columns 1 and 2 overlap it. Its row step is 4, and
    // 0xEE marks bytes that CopyTo must leave alone.
    target.Create(XRect(1, 0, 5, 2), 1);
    std::memset(target.Pixels(), 0xEE, 2 * 4);
    source.CopyTo(target);
    // Memory holds the bottom row first.
    const uint8_t expected[8] = {5, 6, 0xEE, 0xEE, 2, 3, 0xEE, 0xEE};
    EXPECT_EQ(std::memcmp(target.Pixels(), expected, 8), 0);

    XImage apart;
    // The bounds of this image share no pixel with the source, so its bytes keep the 7 written
    // below.
    apart.Create(XRect(10, 10, 12, 12), 1);
    std::memset(apart.Pixels(), 7, 8);
    source.CopyTo(apart);
    EXPECT_EQ(apart.Pixels()[0], 7);
}

TEST(XImage, CopyToReadsAndWritesTheFourthChannel) {
    XImage colour;
    colour.Create(XRect(0, 0, 2, 1), 3);
    // The grey result takes bytes 11 and 21, the byte at offset 1 of each 3-byte pixel, which is
    // the offset given as the fourth channel.
    colour.SetChannels(0, 1, 2, 1);
    const uint8_t bytes[6] = {10, 11, 12, 20, 21, 22};
    std::memcpy(colour.Pixels(), bytes, 6);
    XImage grey;
    grey.Create(XRect(0, 0, 2, 1), 1);
    colour.CopyTo(grey);
    EXPECT_EQ(grey.Pixels()[0], 11);
    EXPECT_EQ(grey.Pixels()[1], 21);
}

TEST(XImage, ImpossibleSizesRaiseNoMemoryAndLeaveTheImageEmpty) {
    // The image already holds 4 by 4 pixels, so the catch checks that a failed Create also drops
    // the old pixels. It then rethrows so that CodeOf sees the error code.
    EXPECT_EQ(CodeOf([] {
                  XImage image;
                  image.Create(XRect(0, 0, 4, 4), 1);
                  try {
                      // 2,700,000,000 bytes: no 32-bit byte count holds it.
                      image.Create(XRect(0, 0, 30000, 30000), 3);
                  } catch (const XError&) {
                      EXPECT_FALSE(image.HasPixels());
                      EXPECT_TRUE(image.bounds.IsEmpty());
                      EXPECT_EQ(image.origin, nullptr);
                      throw;
                  }
              }),
              XError::kNoMemory);
    EXPECT_EQ(CodeOf([] {
                  XBitmapImage image;
                  // 0x7FFFFFFF one-byte pixels, padded up to a multiple of four, cannot fit in a
                  // 32-bit row step.
                  image.Create(XRect(0, 0, 0x7FFFFFFF, 1), 1);
              }),
              XError::kNoMemory);
}

// An image whose memory runs out at the next allocation.
class StarvedImage : public XImage {
  public:
    // Only positive counts fail, so calls with a count of zero or less still reach
    // XImage::Allocate.
    void Allocate(int32_t count) override {
        if (count > 0 && starved) XError::Throw(XError::kNoMemory);
        XImage::Allocate(count);
    }
    bool starved = false;
};

TEST(XImage, FailedAllocationLeavesTheImageEmpty) {
    StarvedImage image;
    image.Create(XRect(0, 0, 8, 8), 1);
    ASSERT_TRUE(image.HasPixels());
    image.starved = true;
    try {
        image.Create(XRect(0, 0, 16, 16), 1);
        ADD_FAILURE() << "allocated";
    } catch (const XError& error) {
        EXPECT_EQ(error.code, XError::kNoMemory);
    }
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(image.origin, nullptr);
    EXPECT_TRUE(image.bounds.IsEmpty());
    // The row step is cleared along with the origin and bounds, so no stale layout outlives the
    // memory.
    EXPECT_EQ(image.rowStep, 0);
}

// 30000 by 30000 one-byte pixels is 900,000,000 bytes, which fits in 32 bits. 30000 is already a
// multiple of four, so the rows need no padding. The last pixel lies at 29999 * 30000 + 29999 =
// 899,999,999.
TEST(XImage, LargestToneImageFits) {
    XImage image;
    image.Create(XRect(0, 0, 30000, 30000), 1);
    ASSERT_TRUE(image.HasPixels());
    EXPECT_EQ(image.rowStep, 30000);
    uint8_t* last = image.PixelAt(29999, 29999);
    EXPECT_EQ(last - image.Pixels(), 899999999);
    *last = 1;
    *image.PixelAt(0, 0) = 2;
    image.Reset();
    EXPECT_FALSE(image.HasPixels());
}

TEST(XOffscreen, TilesCoverTheImageAndAreTakenOnce) {
    XOffscreen offscreen;
    // 600 by 300 pixels in 256-pixel tiles gives 3 columns and 2 rows; the right and bottom tiles
    // are cut short.
    offscreen.Create(XRect(100, 50, 700, 350), 1);
    EXPECT_EQ(offscreen.Columns(), 3);
    EXPECT_EQ(offscreen.Rows(), 2);
    EXPECT_TRUE(offscreen.IsPending());

    XRect area;
    // The tile at column 2, row 1: (512, 256)-(600, 300) from the corner.
    ASSERT_TRUE(offscreen.TakeTileIn(XRect(650, 320, 651, 321), area));
    EXPECT_EQ(area, XRect(612, 306, 700, 350));
    // A tile that has been taken is not offered again, and a failed take empties the area.
    EXPECT_FALSE(offscreen.TakeTileIn(XRect(650, 320, 700, 350), area));
    EXPECT_TRUE(area.IsEmpty());

    // A rectangle over two tiles gives the upper left one first.
    ASSERT_TRUE(offscreen.TakeTileIn(XRect(300, 250, 400, 320), area));
    EXPECT_EQ(area, XRect(100, 50, 356, 306));
    ASSERT_TRUE(offscreen.TakeTileIn(XRect(300, 250, 400, 320), area));
    EXPECT_EQ(area, XRect(356, 50, 612, 306));

    // UpdatePending leaves the offscreen pending because 3 of the 6 tiles are still untaken.
    // TakeAnyTile then hands out exactly those 3.
    offscreen.UpdatePending();
    EXPECT_TRUE(offscreen.IsPending());
    int taken = 0;
    while (offscreen.TakeAnyTile(area)) ++taken;
    EXPECT_EQ(taken, 3);
    EXPECT_FALSE(offscreen.IsPending());
    EXPECT_TRUE(area.IsEmpty());

    // Create again makes every tile pending and starts the hand-out from the corner tile.
    offscreen.Create(XRect(0, 0, 600, 300), 1);
    EXPECT_TRUE(offscreen.IsPending());
    ASSERT_TRUE(offscreen.TakeAnyTile(area));
    EXPECT_EQ(area, XRect(0, 0, 256, 256));
}

TEST(XOffscreen, UpdatePendingNoticesEveryTileDrawn) {
    XOffscreen offscreen;
    offscreen.Create(XRect(0, 0, 10, 10), 1);
    XRect area;
    // Taking the only tile does not by itself clear IsPending; UpdatePending has to notice that
    // the tile was taken.
    ASSERT_TRUE(offscreen.TakeTileIn(XRect(0, 0, 10, 10), area));
    EXPECT_TRUE(offscreen.IsPending());
    offscreen.UpdatePending();
    EXPECT_FALSE(offscreen.IsPending());

    // A zero width gives no columns and no pixels, so there is no tile to take. Reset makes the
    // offscreen report pending again even though it has nothing to draw.
    offscreen.Create(XRect(0, 0, 0, 10), 1);
    EXPECT_EQ(offscreen.Columns(), 0);
    EXPECT_FALSE(offscreen.HasPixels());
    EXPECT_FALSE(offscreen.TakeAnyTile(area));
    offscreen.Reset();
    EXPECT_TRUE(offscreen.IsPending());
}

}  // namespace
