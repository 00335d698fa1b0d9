#include "PngSamples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/XKMCommand.h"
#include "framework/XError.h"
#include "imaging/XImage.h"
#include "tonefile/XFile.h"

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

// The factory's decoder for a PNG file, the installed one for others.
XImageDecoder* NewDecoder(XImageDecoder::Factory factory, XFile& file) {
    if (!factory || XImageDecoder::FormatOf(file) != XImageDecoder::kPngFormat) {
        return XImageDecoder::New(file);
    }
    return factory(file);
}

}  // namespace

Decoded DecodeImage(XImageDecoder::Factory factory, const std::string& path) {
    Decoded result;
    std::unique_ptr<XFile> file(NewFile(path));
    std::unique_ptr<XImageDecoder> decoder(NewDecoder(factory, *file));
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

void ExpectValidPngSamples(XImageDecoder::Factory factory) {
    const std::vector<std::string> names = SampleNames(Sample("valid"), ".png");
    EXPECT_GE(names.size(), 40u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Bytes ink = ReadWholeFile(Sample("valid/" + name + ".ink"));
        const Bytes dpiText = ReadWholeFile(Sample("valid/" + name + ".dpi"));
        const int dpi = std::atoi(std::string(dpiText.begin(), dpiText.end()).c_str());
        const Decoded decoded = DecodeImage(factory, Sample("valid/" + name + ".png"));
        ASSERT_TRUE(decoded.checked);
        EXPECT_EQ(static_cast<size_t>(decoded.width) * decoded.height, ink.size());
        EXPECT_EQ(XKMCommand::ResolutionFromPixelsPerMetre(decoded.pixelsPerMetre), dpi);
        EXPECT_TRUE(decoded.ink == ink);
        EXPECT_EQ(decoded.taken, decoded.steps);
        EXPECT_GE(decoded.steps, decoded.height);
    }
}

void ExpectMalformedPngSamplesRefused(XImageDecoder::Factory factory) {
    const std::vector<std::string> names = SampleNames(Sample("malformed"), ".png");
    EXPECT_GE(names.size(), 20u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Decoded decoded = DecodeImage(factory, Sample("malformed/" + name + ".png"));
        EXPECT_FALSE(decoded.checked);
        EXPECT_EQ(decoded.taken, 0);
        // The decoders themselves survive such files too.
        std::unique_ptr<XFile> file(NewFile(Sample("malformed/" + name + ".png")));
        std::unique_ptr<XImageDecoder> decoder(NewDecoder(factory, *file));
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
