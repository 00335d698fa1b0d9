#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PngSamples.h"
#include "TestSupport.h"
#include "app/XKMCommand.h"
#include "framework/XError.h"
#include "framework/XProgress.h"
#include "imaging/XImage.h"
#include "tonefile/XFile.h"
#include "tonefile/XImageDecoder.h"
#include "tonefile/XPngRowDecoder.h"

// The PNG decoders' sample tables are in PngSamples.cpp.

namespace {

typedef std::vector<uint8_t> Bytes;

std::string Sample(const std::string& name) {
    return SourcePath("tests/data/png/" + name);
}

// The platform's decoder, as installed, and the program's own streaming
// decoder that stands in for it on large images.
const XImageDecoder::Factory kPngDecoders[] = {nullptr, &XPngRowDecoder::Make};

TEST(XImageDecoder, ValidPngSamplesGiveTheirInkAndResolution) {
    for (XImageDecoder::Factory factory : kPngDecoders) {
        SCOPED_TRACE(factory ? "streaming" : "installed");
        ExpectValidPngSamples(factory);
    }
}

TEST(XImageDecoder, MalformedPngSamplesAreRefusedBeforeAnyPixel) {
    for (XImageDecoder::Factory factory : kPngDecoders) {
        SCOPED_TRACE(factory ? "streaming" : "installed");
        ExpectMalformedPngSamplesRefused(factory);
    }
}

// Cancels at one step, as the progress dialog's button does.
class CancelAtStep : public XProgress {
  public:
    explicit CancelAtStep(int32_t at) : XProgress(XString("rows"), kNever, true), at(at) {
        Begin(1000);
    }
    bool Step() override {
        if (++steps == at) throw XError(XError::kCancelled);
        return XProgress::Step();
    }
    int32_t steps = 0;

  private:
    int32_t at;
};

// A read cancelled half-way, inside an interlace pass, stops at that row.
TEST(XImageDecoder, ACancelledPngReadStopsAtThatRow) {
    for (XImageDecoder::Factory factory : kPngDecoders) {
        SCOPED_TRACE(factory ? "streaming" : "installed");
        std::unique_ptr<XFile> file(NewFile(Sample("valid/rgba16-37x19-interlaced.png")));
        std::unique_ptr<XImageDecoder> decoder(factory ? factory(*file)
                                                       : XImageDecoder::New(*file));
        int32_t width = 0, height = 0, ppm = 0;
        ASSERT_TRUE(decoder->ReadHeader(width, height, ppm));
        CancelAtStep progress(7);
        XImage image;
        EXPECT_EQ(CodeOf([&] { decoder->ReadInk(image); }), XError::kCancelled);
        EXPECT_EQ(progress.steps, 7);
    }
}

// A file replaced by a smaller picture after its header was read is not
// read with the old header's size: the check refuses it, and so does each
// decoder on its own.
TEST(XImageDecoder, AFileChangedAfterItsHeaderIsRefused) {
    for (XImageDecoder::Factory factory : kPngDecoders) {
        SCOPED_TRACE(factory ? "streaming" : "installed");
        TempFolder folder;
        const std::string path = folder / "tile.png";
        WriteWholeFile(path, ReadWholeFile(Sample("valid/rgba16-37x5.png")));
        std::unique_ptr<XFile> file(NewFile(path));
        std::unique_ptr<XImageDecoder> decoder(factory ? factory(*file)
                                                       : XImageDecoder::New(*file));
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
        const Decoded decoded = DecodeImage(nullptr, folder / c.name);
        EXPECT_EQ(decoded.made, c.format != XImageDecoder::kUnknownFormat);
        EXPECT_EQ(decoded.width, c.width);
        EXPECT_EQ(decoded.checked, c.width > 0);
    }
    EXPECT_EQ(DecodeImage(nullptr, folder / "picture.bmp").ink,
              ReadWholeFile(Sample("valid/rgb8-37x5.ink")));
}

}  // namespace
