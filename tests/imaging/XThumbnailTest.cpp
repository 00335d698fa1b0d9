#include <gtest/gtest.h>

#include "imaging/XImage.h"
#include "imaging/XThumbnail.h"

namespace {

// The catalogue cut is the tone's top-left corner at full size; a tone
// smaller than the cut repeats to fill it, whatever its size.
TEST(XThumbnailTest, CutsTheCornerAndRepeatsASmallTile) {
    const XRect sizes[] = {XRect(0, 0, 1, 1), XRect(0, 0, 5, 3), XRect(0, 0, 48, 48),
                           XRect(0, 0, 100, 61), XRect(10, 20, 17, 120)};
    for (const XRect& size : sizes) {
        XImage tone;
        tone.Create(size, 1);
        for (int32_t y = size.top; y < size.bottom; ++y) {
            for (int32_t x = size.left; x < size.right; ++x) {
                *tone.PixelAt(x, y) = static_cast<uint8_t>(x * 7 + y * 13);
            }
        }
        XImage thumbnail;
        XThumbnail::Cut(tone, thumbnail);
        ASSERT_EQ(48, thumbnail.Width());
        ASSERT_EQ(48, thumbnail.Height());
        ASSERT_EQ(1, thumbnail.pixelBytes);
        int32_t wrong = 0;
        for (int32_t y = 0; y < 48; ++y) {
            for (int32_t x = 0; x < 48; ++x) {
                const int32_t tx = size.left + x % size.Width();
                const int32_t ty = size.top + y % size.Height();
                wrong += *thumbnail.PixelAt(x, y) != *tone.PixelAt(tx, ty);
            }
        }
        EXPECT_EQ(0, wrong) << size.Width() << " x " << size.Height();
    }
}

// Three-byte pixels give their sample channel; an empty tone, no picture.
TEST(XThumbnailTest, TakesTheSampleChannelAndNothingFromNothing) {
    XImage tone;
    tone.Create(XRect(0, 0, 2, 2), 3);
    tone.SetChannels(0, 1, 2, 1);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 2; ++x) {
            uint8_t* p = tone.PixelAt(x, y);
            p[0] = 1;
            p[1] = static_cast<uint8_t>(10 * x + y);
            p[2] = 3;
        }
    }
    XImage thumbnail;
    XThumbnail::Cut(tone, thumbnail);
    EXPECT_EQ(11, *thumbnail.PixelAt(47, 47));
    EXPECT_EQ(10, *thumbnail.PixelAt(47, 46));

    XImage empty;
    XThumbnail::Cut(empty, thumbnail);
    EXPECT_FALSE(thumbnail.HasPixels());
    EXPECT_EQ(0, thumbnail.Width());
}

// A centred cut takes the tile's middle, wrapping round a tile smaller than
// the cut: a gradation's ramp is seen at its middle density.
TEST(XThumbnailTest, ACentredCutTakesTheMiddleOfTheTile) {
    struct Case {
        int32_t width, height;
        int32_t left, top;  // the tile pixel at the cut's top-left
    };
    const Case cases[] = {{200, 1, 76, 0}, {1, 100, 0, 26}, {10, 7, 1, 0}, {48, 48, 0, 0}};
    for (const Case& c : cases) {
        XImage tone;
        tone.Create(XRect(0, 0, c.width, c.height), 1);
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) *tone.PixelAt(x, y) = uint8_t(x + 3 * y);
        }
        XImage thumbnail;
        XThumbnail::Cut(tone, thumbnail, true);
        for (int32_t y = 0; y < 48; y += 13) {
            for (int32_t x = 0; x < 48; x += 11) {
                const int32_t tx = (c.left + x) % c.width;
                const int32_t ty = (c.top + y) % c.height;
                ASSERT_EQ(*thumbnail.PixelAt(x, y), uint8_t(tx + 3 * ty))
                    << c.width << " x " << c.height;
            }
        }
    }
}

}  // namespace
