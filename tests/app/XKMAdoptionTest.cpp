#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/XKMIds.h"
#include "imaging/XImagePreview.h"

namespace {

XImagePreview* PreviewOf(TestDocument& doc, int32_t id) {
    return dynamic_cast<XImagePreview*>(doc.ui->GetControl(id));
}

// A tile made by the program becomes the tone image as an import would
// make it: shown, measured at its resolution, named; its catalogue cut is
// the tile's corner repeated.
TEST(XKMAdoptionTest, AMadeTileBecomesTheToneImage) {
    TestDocument doc;
    XImage tile;
    tile.Create(XRect(0, 0, 30, 20), 1);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 30; ++x) *tile.PixelAt(x, y) = static_cast<uint8_t>(x + y);
    }
    const uint8_t* pixels = tile.Pixels();
    XKMCommand::Adoption adoption{&tile, 600, "screen-60L-45d-30p.tdt"};
    doc.command.Command(km::kAdoptTone, &adoption);

    EXPECT_FALSE(tile.HasPixels());
    EXPECT_EQ(pixels, doc.command.ToneImage().Pixels());
    EXPECT_EQ(30, doc.command.ToneImage().Width());
    EXPECT_EQ(600, doc.command.Resolution());
    EXPECT_EQ(doc.Text(km::kSizeText), "0.2x0.1cm 600dpi");
    EXPECT_STREQ("screen-60L-45d-30p.tdt", doc.command.DefaultFileName().CStr());
    EXPECT_EQ(&doc.command.ToneImage(), PreviewOf(doc, km::kTonePreview)->Image());
    EXPECT_TRUE(doc.Validate());

    doc.command.Command(km::kCutThumbnail, nullptr);
    const XImage& thumbnail = doc.command.Thumbnail();
    ASSERT_EQ(48, thumbnail.Width());
    ASSERT_EQ(48, thumbnail.Height());
    EXPECT_EQ(0, *thumbnail.PixelAt(30, 20));
    EXPECT_EQ(17 + 7, *thumbnail.PixelAt(47, 47));
    EXPECT_EQ(&thumbnail, PreviewOf(doc, km::kThumbnailPreview)->Image());
    EXPECT_EQ(doc.LastMessage(), "");
}

// Without a tone image there is nothing to cut: no thumbnail, no message.
TEST(XKMAdoptionTest, NoToneNoThumbnail) {
    TestDocument doc;
    doc.command.Command(km::kCutThumbnail, nullptr);
    EXPECT_FALSE(doc.command.Thumbnail().HasPixels());
    EXPECT_EQ(nullptr, PreviewOf(doc, km::kThumbnailPreview)->Image());
    doc.command.Command(km::kAdoptTone, nullptr);
    EXPECT_EQ(doc.LastMessage(), "");
}

}  // namespace
