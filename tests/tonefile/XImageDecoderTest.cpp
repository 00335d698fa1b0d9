#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/XKMCommand.h"
#include "framework/XError.h"
#include "framework/XProgress.h"
#include "imaging/XImage.h"
#include "tonefile/XFile.h"
#include "tonefile/XImageDecoder.h"

// The sample PNG files come from scripts/make-png-samples.py: every file in
// valid/ has beside it the ink it must give (NAME.ink, top row first) and its
// resolution (NAME.dpi); every file in malformed/ must be refused. The same
// expectations hold natively and under Wine, whose decoders differ.

namespace {

typedef std::vector<uint8_t> Bytes;

std::string Sample(const std::string& name) {
    return SourcePath("tests/data/png/" + name);
}

Bytes PixelsOf(const XImage& image) {
    Bytes pixels;
    for (int32_t y = 0; y < image.Height(); y++) {
        const uint8_t* row = image.PixelAt(0, y);
        pixels.insert(pixels.end(), row, row + image.Width());
    }
    return pixels;
}

struct Decoded {
    bool made = false;
    bool header = false;
    bool checked = false;
    int32_t width = 0, height = 0, pixelsPerMetre = 0, steps = 0, taken = 0;
    Bytes ink;
};

Decoded Decode(const std::string& path) {
    Decoded result;
    std::unique_ptr<XFile> file(NewFile(path));
    std::unique_ptr<XImageDecoder> decoder(XImageDecoder::New(*file));
    if (!decoder) return result;
    result.made = true;
    result.header = decoder->ReadHeader(result.width, result.height, result.pixelsPerMetre);
    if (!result.header) return result;
    result.checked = decoder->Check();
    if (!result.checked) return result;
    result.steps = decoder->Steps();
    StepCounter progress;
    XImage image;
    if (decoder->ReadInk(image)) result.ink = PixelsOf(image);
    result.taken = progress.steps;
    return result;
}

TEST(XImageDecoder, ValidPngSamplesGiveTheirInkAndResolution) {
    const std::vector<std::string> names = SampleNames(Sample("valid"), ".png");
    EXPECT_GE(names.size(), 40u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Bytes ink = ReadWholeFile(Sample("valid/" + name + ".ink"));
        const Bytes dpiText = ReadWholeFile(Sample("valid/" + name + ".dpi"));
        const int dpi = std::atoi(std::string(dpiText.begin(), dpiText.end()).c_str());
        const Decoded decoded = Decode(Sample("valid/" + name + ".png"));
        ASSERT_TRUE(decoded.checked);
        EXPECT_EQ(static_cast<size_t>(decoded.width) * decoded.height, ink.size());
        EXPECT_EQ(XKMCommand::ResolutionFromPixelsPerMetre(decoded.pixelsPerMetre), dpi);
        EXPECT_TRUE(decoded.ink == ink);
        EXPECT_EQ(decoded.taken, decoded.steps);
        EXPECT_GE(decoded.steps, decoded.height);
    }
}

TEST(XImageDecoder, MalformedPngSamplesAreRefusedBeforeAnyPixel) {
    const std::vector<std::string> names = SampleNames(Sample("malformed"), ".png");
    EXPECT_GE(names.size(), 20u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Decoded decoded = Decode(Sample("malformed/" + name + ".png"));
        EXPECT_FALSE(decoded.checked);
        EXPECT_EQ(decoded.taken, 0);
        // The decoders themselves survive such files too.
        std::unique_ptr<XFile> file(NewFile(Sample("malformed/" + name + ".png")));
        std::unique_ptr<XImageDecoder> decoder(XImageDecoder::New(*file));
        if (!decoder) continue;
        int32_t width = 0, height = 0, ppm = 0;
        if (!decoder->ReadHeader(width, height, ppm) ||
            static_cast<int64_t>(width) * height > (1 << 20)) {
            continue;
        }
        XImage image;
        StepCounter progress;
        try {
            decoder->ReadInk(image);
        } catch (const XError& error) {
            EXPECT_EQ(error.code, XError::kNoMemory);
        }
    }
}

// A file replaced by a smaller picture after its header was read is not
// read with the old header's size: the check refuses it, and so does the
// decoder on its own.
TEST(XImageDecoder, AFileChangedAfterItsHeaderIsRefused) {
    TempFolder folder;
    const std::string path = folder / "tile.png";
    WriteWholeFile(path, ReadWholeFile(Sample("valid/rgba16-37x5.png")));
    std::unique_ptr<XFile> file(NewFile(path));
    std::unique_ptr<XImageDecoder> decoder(XImageDecoder::New(*file));
    ASSERT_TRUE(decoder);
    int32_t width = 0, height = 0, ppm = 0;
    ASSERT_TRUE(decoder->ReadHeader(width, height, ppm));
    EXPECT_EQ(width, 37);
    WriteWholeFile(path, ReadWholeFile(Sample("valid/grey1-1x4.png")));
    EXPECT_FALSE(decoder->Check());
    XImage image;
    StepCounter progress;
    EXPECT_FALSE(decoder->ReadInk(image));
}

// The first bytes choose the decoder, whatever the name says; files of
// neither format get none.
TEST(XImageDecoder, TheContentNotTheNameChoosesTheFormat) {
    TempFolder folder;
    const Bytes png = ReadWholeFile(Sample("valid/rgb8-37x5.png"));
    const Bytes bmp = ReadWholeFile(Sample("import/tile.bmp"));
    WriteWholeFile(folder / "picture.bmp", png);
    WriteWholeFile(folder / "picture.png", bmp);
    WriteWholeFile(folder / "text.png", {'P', 'N', 'G', '\n'});
    WriteWholeFile(folder / "short", {0x89, 'P'});
    struct Case {
        const char* name;
        XImageDecoder::Format format;
        int32_t width;
    };
    const Case cases[] = {{"picture.bmp", XImageDecoder::kPngFormat, 37},
                          {"picture.png", XImageDecoder::kBitmapFormat, 13},
                          {"text.png", XImageDecoder::kUnknownFormat, 0},
                          {"short", XImageDecoder::kUnknownFormat, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<XFile> file(NewFile(folder / c.name));
        EXPECT_EQ(XImageDecoder::FormatOf(*file), c.format);
        const Decoded decoded = Decode(folder / c.name);
        EXPECT_EQ(decoded.made, c.format != XImageDecoder::kUnknownFormat);
        EXPECT_EQ(decoded.width, c.width);
        EXPECT_EQ(decoded.checked, c.width > 0);
    }
    EXPECT_EQ(Decode(folder / "picture.bmp").ink, ReadWholeFile(Sample("valid/rgb8-37x5.ink")));
}

}  // namespace
