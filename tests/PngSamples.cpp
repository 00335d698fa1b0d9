/*
 * Runs the platform's PNG decoders over the sample PNG files and compares what they give with the
 * expected ink and resolution files beside them. DecodeImage reads a file in the order an import
 * does (choose a decoder, read the header, check, announce steps, read ink) and stops at the first
 * refusal, so the fields of Decoded show how far it got. The two Expect functions loop over the
 * sample folders and judge those fields.
 */
#include "PngSamples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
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

// Takes Width bytes from the start of each row, top row first, so any row padding is dropped and
// the result compares byte for byte with a NAME.ink file: a 3 x 2 image gives 6 bytes.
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
    // The factory is only ever handed PNG files. Other formats, and a null factory, go to
    // XImageDecoder::New, whose null result the callers treat as no image.
    if (!factory || XImageDecoder::FormatOf(file) != XImageDecoder::kPngFormat) {
        return XImageDecoder::New(file);
    }
    return factory(file);
}

}  // namespace

Decoded DecodeImage(XImageDecoder::Factory factory, const std::string& path) {
    Decoded result;
    std::unique_ptr<XFile> file(NewFile(path));
    // Declared after the file, so the decoder is destroyed first, while the file it reads still
    // exists.
    std::unique_ptr<XImageDecoder> decoder(NewDecoder(factory, *file));
    // The samples that have no decoder at all (empty, bad-signature, signature-cut) stop here with
    // made still false.
    if (!decoder) {
        result.why = XError::kNotImage;
        return result;
    }
    result.made = true;
    // Set before the header is read so that every early return below carries the decoder's reason;
    // it becomes kNoReason only once the ink has been read.
    result.why = decoder->Refusal();
    result.header = decoder->ReadHeader(result.width, result.height, result.pixelsPerMetre);
    if (!result.header) return result;
    result.checked = decoder->Check();
    if (!result.checked) return result;
    result.steps = decoder->Steps();
    // Made just before ReadInk, so taken counts only the steps of the ink. On the early returns
    // above it stays 0, which the malformed test relies on.
    StepCounter progress;
    XImage image;
    if (decoder->ReadInk(image)) {
        result.ink = PixelsOf(image);
        result.why = XError::kNoReason;
    }
    result.taken = progress.steps;
    return result;
}

void ExpectValidPngSamples(XImageDecoder::Factory factory) {
    const std::vector<std::string> names = SampleNames(Sample("valid"), ".png");
    // A floor on the count makes an empty or misplaced folder fail instead of passing with no
    // samples checked.
    EXPECT_GE(names.size(), 40u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Bytes ink = ReadWholeFile(Sample("valid/" + name + ".ink"));
        const Bytes dpiText = ReadWholeFile(Sample("valid/" + name + ".dpi"));
        // atoi stops at the first non-digit, so a trailing newline in the .dpi file does no harm.
        const int dpi = std::atoi(std::string(dpiText.begin(), dpiText.end()).c_str());
        const Decoded decoded = DecodeImage(factory, Sample("valid/" + name + ".png"));
        // ASSERT returns from the whole function, so a sample that fails the check also ends the
        // loop over the samples after it.
        ASSERT_TRUE(decoded.checked);
        EXPECT_EQ(static_cast<size_t>(decoded.width) * decoded.height, ink.size());
        EXPECT_EQ(XKMCommand::ResolutionFromPixelsPerMetre(decoded.pixelsPerMetre), dpi);
        EXPECT_TRUE(decoded.ink == ink);
        // Every announced step must be taken, and there must be at least one step per row.
        EXPECT_EQ(decoded.taken, decoded.steps);
        EXPECT_GE(decoded.steps, decoded.height);
    }
}

void ExpectMalformedPngSamplesRefused(XImageDecoder::Factory factory) {
    // Without the whole signature a file is no PNG image at all.
    const std::map<std::string, XError::Reason> reasons = {
        {"bad-signature", XError::kNotImage},
        {"bomb", XError::kDamagedPng},
        {"chunk-length-huge", XError::kDamagedPng},
        {"colour-type-5", XError::kDamagedPng},
        {"crash-chunk-type-not-letters", XError::kDamagedPng},
        {"crash-iend-bad-crc", XError::kDamagedPng},
        {"cut-before-iend", XError::kDamagedPng},
        {"cut-in-idat", XError::kDamagedPng},
        {"depth-3", XError::kDamagedPng},
        {"empty", XError::kNotImage},
        {"filter-type-5", XError::kDamagedPng},
        {"height-zero", XError::kDamagedPng},
        {"idat-bad-crc", XError::kDamagedPng},
        {"idat-no-stream-end", XError::kDamagedPng},
        {"idat-stream-cut", XError::kDamagedPng},
        {"iend-bad-crc", XError::kDamagedPng},
        {"ihdr-bad-crc", XError::kDamagedPng},
        {"ihdr-not-first", XError::kDamagedPng},
        {"interlace-2", XError::kDamagedPng},
        {"large-header-small-data", XError::kDamagedPng},
        {"no-idat", XError::kDamagedPng},
        {"palette-length-7", XError::kDamagedPng},
        {"palette-missing", XError::kDamagedPng},
        {"plte-twice", XError::kDamagedPng},
        {"rgb-depth-4", XError::kDamagedPng},
        {"rows-extra", XError::kDamagedPng},
        {"rows-missing", XError::kDamagedPng},
        {"signature-cut", XError::kNotImage},
        {"signature-only", XError::kDamagedPng},
        {"text-bad-crc", XError::kDamagedPng},
        {"trns-before-plte", XError::kDamagedPng},
        {"trns-twice", XError::kDamagedPng},
        {"unknown-critical-chunk", XError::kDamagedPng},
        {"width-huge", XError::kDamagedPng},
        {"width-zero", XError::kDamagedPng},
    };
    const std::vector<std::string> names = SampleNames(Sample("malformed"), ".png");
    EXPECT_GE(names.size(), 20u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Decoded decoded = DecodeImage(factory, Sample("malformed/" + name + ".png"));
        EXPECT_FALSE(decoded.checked);
        // A refusal before the ink leaves taken at its default of 0.
        EXPECT_EQ(decoded.taken, 0);
        const auto reason = reasons.find(name);
        // A sample added to the folder without a row in the table fails here instead of going
        // unchecked.
        ASSERT_NE(reason, reasons.end()) << "a new sample needs its reason in the table";
        EXPECT_EQ(decoded.why, reason->second);
        // The decoders themselves survive such files too.
        std::unique_ptr<XFile> file(NewFile(Sample("malformed/" + name + ".png")));
        std::unique_ptr<XImageDecoder> decoder(NewDecoder(factory, *file));
        if (!decoder) continue;
        int32_t width = 0, height = 0, ppm = 0;
        // Skips files whose header cannot be read, or that declare more than 1 << 20 (1,048,576)
        // pixels, so huge declared sizes allocate nothing. The int64 cast keeps the product from
        // overflowing int32.
        if (!decoder->ReadHeader(width, height, ppm) ||
            static_cast<int64_t>(width) * height > (1 << 20)) {
            continue;
        }
        XImage image;
        // Gives this read a step counter, as DecodeImage does.
        StepCounter progress;
        try {
            decoder->ReadInk(image);
        } catch (const XError& error) {
            EXPECT_EQ(error.code, XError::kNoMemory);
        }
    }
}
