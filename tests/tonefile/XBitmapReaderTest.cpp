/*
 * Tests the bitmap reader against sample files and files built by hand. Each read goes from
 * NewFile through ReadBitmap into an XImage, and PixelsOf flattens that image into the byte layout
 * of the .rgb and .ink reference files. Ink, grey and colour requests are checked together, with
 * the grey bytes expected to be 255 minus the ink. Refused files must leave the image and the
 * progress count untouched. StepCounter and CancelSecondRow observe the reader's progress as it
 * works row by row.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PngSamples.h"
#include "TestSupport.h"
#include "framework/XError.h"
#include "framework/XProgress.h"
#include "imaging/XImage.h"
#include "tonefile/XBitmapReader.h"
#include "tonefile/XFile.h"

// The sample bitmaps come from scripts/make-bmp-samples.py: every file in
// valid/ has the pixels it must give beside it (NAME.rgb, NAME.ink, top row
// first); every file in malformed/ must be refused.

namespace {

typedef std::vector<uint8_t> Bytes;

std::string Sample(const std::string& name) {
    return SourcePath("tests/data/bmp/" + name);
}

// The image's pixels, top row first, without row padding.
Bytes PixelsOf(const XImage& image) {
    // A three-byte pixel gives its red, green and blue bytes in that order, looked up through
    // channelOffset[0..2]. A one-byte pixel gives the byte at channelOffset[3].
    Bytes pixels;
    for (int32_t y = 0; y < image.Height(); y++) {
        for (int32_t x = 0; x < image.Width(); x++) {
            const uint8_t* pixel = image.PixelAt(x, y);
            if (image.pixelBytes == 3) {
                for (int32_t c = 0; c < 3; c++) pixels.push_back(pixel[image.channelOffset[c]]);
            } else {
                pixels.push_back(pixel[image.channelOffset[3]]);
            }
        }
    }
    return pixels;
}

// An empty result means ReadBitmap refused the file, so an expected Bytes() checks for refusal.
Bytes Read(const std::string& path, uint8_t request) {
    std::unique_ptr<XFile> file(NewFile(path));
    XImage image;
    if (!ReadBitmap(image, *file, request)) return Bytes();
    return PixelsOf(image);
}

TEST(XBitmapReader, ValidSamplesGiveTheirPixelsInEveryRequest) {
    const std::vector<std::string> names = SampleNames(Sample("valid"), ".bmp");
    // A lower bound, so that a wrong or empty sample folder cannot pass with nothing checked.
    EXPECT_GE(names.size(), 30u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = Sample("valid/" + name + ".bmp");
        const Bytes rgb = ReadWholeFile(Sample("valid/" + name + ".rgb"));
        const Bytes ink = ReadWholeFile(Sample("valid/" + name + ".ink"));
        Bytes grey(ink);
        for (uint8_t& g : grey) g = static_cast<uint8_t>(255 - g);

        std::unique_ptr<XFile> file(NewFile(path));
        EXPECT_TRUE(IsReadableBitmap(*file));
        // Starting at -1 shows that GetBitmapInfo really set the values: width × height must equal
        // the size of the .ink file.
        int32_t width = -1, height = -1, bits = -1, ppm = -1;
        GetBitmapInfo(width, height, bits, ppm, *file);
        EXPECT_EQ(static_cast<size_t>(width) * height, ink.size());
        EXPECT_EQ(GetBitmapHeight(*file), height);

        StepCounter progress;
        XImage image;
        ASSERT_TRUE(ReadBitmap(image, *file, kBitmapInk));
        EXPECT_EQ(image.bounds, XRect(0, 0, width, height));
        EXPECT_EQ(PixelsOf(image), ink);
        // The reader must report exactly one progress step per row.
        EXPECT_EQ(progress.steps, height);

        EXPECT_EQ(Read(path, kBitmapGrey), grey);
        EXPECT_EQ(Read(path, kBitmapColour), rgb);
    }
}

TEST(XBitmapReader, MalformedSamplesAreRefusedAndLeaveTheImageAlone) {
    const std::vector<std::string> names = SampleNames(Sample("malformed"), ".bmp");
    EXPECT_GE(names.size(), 20u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Every sample but the one without the "BM" magic is a bitmap the
        // import refuses as damaged (or of a kind not read).
        EXPECT_EQ(DecodeImage(nullptr, Sample("malformed/" + name + ".bmp")).why,
                  name == "magic-ba" ? XError::kNotImage : XError::kDamagedBitmap);
        std::unique_ptr<XFile> file(NewFile(Sample("malformed/" + name + ".bmp")));
        EXPECT_FALSE(IsReadableBitmap(*file));
        XImage image;
        // A 2 × 2 one-byte image with a marked first byte. After all three refused reads, the
        // pixel buffer, the bounds, the mark and the zero step count must all be unchanged, so
        // refusal comes before any row is touched.
        image.Create(XRect(0, 0, 2, 2), 1);
        image.origin[0] = 0x5A;
        uint8_t* const pixels = image.Pixels();
        StepCounter progress;
        for (uint8_t request : {kBitmapColour, kBitmapGrey, kBitmapInk}) {
            EXPECT_FALSE(ReadBitmap(image, *file, request));
        }
        EXPECT_EQ(image.Pixels(), pixels);
        EXPECT_EQ(image.bounds, XRect(0, 0, 2, 2));
        EXPECT_EQ(image.origin[0], 0x5A);
        EXPECT_EQ(progress.steps, 0);
    }
}

TEST(XBitmapReader, GreyAndInkOfThePrimariesAndOneBitInversion) {
    const std::string primaries = Sample("valid/24bit-primaries.bmp");
    // The four pixels are white, red, green and blue, giving ink 0, 179, 125 and 207; the grey
    // values are 255 minus each.
    EXPECT_EQ(Read(primaries, kBitmapInk), (Bytes{0, 179, 125, 207}));
    EXPECT_EQ(Read(primaries, kBitmapGrey), (Bytes{255, 76, 130, 48}));
    EXPECT_EQ(Read(primaries, kBitmapColour),
              (Bytes{255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
    // Bits 0101 1010 over the table black, white: a 0 bit is full ink.
    EXPECT_EQ(Read(Sample("valid/1bit-pattern.bmp"), kBitmapInk),
              (Bytes{255, 0, 255, 0, 0, 255, 0, 255}));
}

// One row of 16- or 32-bit pixels. Masks red, green, blue, alpha: after a
// 40-byte header (three, or four with compression 6) or inside a longer one.
Bytes MaskedRow(int32_t bits, uint32_t compression, uint32_t headerSize, const uint32_t (&masks)[4],
                const std::vector<uint32_t>& pixels) {
    // Writes little-endian values. For example, 32 bits with compression 6 and a 40-byte header
    // gives maskBytes 16 and offset 14 + 40 + 16 = 70, so two pixels make rowBytes 8 and a file of
    // 78 bytes. With a 124-byte header, maskBytes is 0 and the offset is 138.
    Bytes head;
    auto put = [&head](uint32_t value, int count) {
        for (int i = 0; i < count; i++) head.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    const uint32_t maskBytes =
        headerSize > 40 || compression == 0 ? 0 : (compression == 6 ? 16 : 12);
    const uint32_t offset = 14 + headerSize + maskBytes;
    const uint32_t rowBytes =
        static_cast<uint32_t>(RowBytes(static_cast<int32_t>(pixels.size()), bits));
    head.push_back('B');
    head.push_back('M');
    // The BMP header fields in turn: file size, reserved, pixel offset, header size, width, height
    // 1, planes 1, bits, compression, image size, 2835 pixels per metre both ways, and zero
    // palette counts.
    put(offset + rowBytes, 4);
    put(0, 4);
    put(offset, 4);
    put(headerSize, 4);
    put(static_cast<uint32_t>(pixels.size()), 4);
    put(1, 4);
    put(1, 2);
    put(static_cast<uint32_t>(bits), 2);
    put(compression, 4);
    put(rowBytes, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    // In a longer header the four masks follow the first 40 bytes even with compression 0, which
    // the "plain 32-bit in a V5 header" case expects the reader to ignore.
    if (headerSize > 40 || maskBytes > 0) {
        for (uint32_t mask : masks) put(mask, 4);
    }
    // Fills the rest of a long header with zeros; the next resize pads the row up to rowBytes.
    head.resize(offset, 0);
    for (uint32_t pixel : pixels) put(pixel, bits / 8);
    head.resize(offset + rowBytes, 0);
    return head;
}

// Pixels with an alpha mask lie over white paper: ink is (255 - grey) x
// alpha / largest alpha, rounded. Without an alpha mask (and always with
// plain 32-bit pixels, whose fourth byte is no alpha) every pixel is opaque.
TEST(XBitmapReader, AlphaCompositesOverWhitePaper) {
    // Worked numbers: alpha 0x80 over black gives 255 × 128 / 255 = 128, and over red 179 × 128 /
    // 255 ≈ 89.9, rounded to 90, with the black pixel's colour 127. In 4-4-4-4, alpha 8 of 15
    // gives 255 × 8 / 15 = 136, and 0x7F00 (red, alpha 7) gives 179 × 7 / 15 ≈ 83.5, rounded to
    // 84. With compression 3 and a 40-byte header only three masks are written, so there is no
    // alpha.
    const uint32_t argb[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    const uint32_t argb4444[4] = {0x0F00, 0x00F0, 0x000F, 0xF000};
    const uint32_t argb1555[4] = {0x7C00, 0x03E0, 0x001F, 0x8000};
    struct Case {
        const char* what;
        int32_t bits;
        uint32_t compression;
        uint32_t headerSize;
        const uint32_t (&masks)[4];
        std::vector<uint32_t> pixels;
        Bytes ink;
        Bytes colour;  // of the first pixel
    };
    const Case cases[] = {
        {"opaque black and red", 32, 6, 40, argb, {0xFF000000, 0xFFFF0000}, {255, 179}, {0, 0, 0}},
        {"transparent black", 32, 6, 40, argb, {0x00000000, 0x00FFFFFF}, {0, 0}, {255, 255, 255}},
        {"half-transparent black and red",
         32,
         6,
         40,
         argb,
         {0x80000000, 0x80FF0000},
         {128, 90},
         {127, 127, 127}},
        {"V5 header",
         32,
         3,
         124,
         argb,
         {0x00000000, 0x40000000, 0xFF000000},
         {0, 64, 255},
         {255, 255, 255}},
        {"V4 header", 32, 3, 108, argb, {0x00000000, 0xFF0000FF}, {0, 207}, {255, 255, 255}},
        {"16-bit 4-4-4-4",
         16,
         3,
         124,
         argb4444,
         {0x0000, 0x8000, 0xF000, 0x7F00},
         {0, 136, 255, 84},
         {255, 255, 255}},
        {"16-bit 1-5-5-5",
         16,
         6,
         40,
         argb1555,
         {0x0000, 0x8000, 0x7FFF, 0x801F},
         {0, 255, 0, 207},
         {255, 255, 255}},
        {"plain 32-bit, fourth byte set",
         32,
         0,
         40,
         argb,
         {0x00000000, 0xFF000000, 0x7FFFFFFF},
         {255, 255, 0},
         {0, 0, 0}},
        {"plain 32-bit in a V5 header", 32, 0, 124, argb, {0x00000000}, {255}, {0, 0, 0}},
        {"three masks, no alpha", 32, 3, 40, argb, {0x00000000}, {255}, {0, 0, 0}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder / "alpha.bmp";
        WriteWholeFile(path, MaskedRow(c.bits, c.compression, c.headerSize, c.masks, c.pixels));
        EXPECT_EQ(Read(path, kBitmapInk), c.ink);
        Bytes grey(c.ink);
        for (uint8_t& g : grey) g = static_cast<uint8_t>(255 - g);
        EXPECT_EQ(Read(path, kBitmapGrey), grey);
        const Bytes colour = Read(path, kBitmapColour);
        // Asserted so that taking the first three bytes stays inside the vector.
        ASSERT_GE(colour.size(), 3u);
        EXPECT_EQ(Bytes(colour.begin(), colour.begin() + 3), c.colour);
    }
}

// Some writers leave out the padding of the last stored row; that much may
// be missing, and reads as zero. One byte more is a lost pixel.
TEST(XBitmapReader, OnlyTheLastRowsPaddingMayBeMissing) {
    // Cutting 1 byte removes only the last row's padding byte and must read as before; cutting 2
    // also removes a pixel byte, so IsReadableBitmap is false and Read returns nothing.
    const Bytes whole = ReadWholeFile(Sample("valid/24bit-w5.bmp"));  // rows of 15 + 1 bytes
    const Bytes ink = ReadWholeFile(Sample("valid/24bit-w5.ink"));
    TempFolder folder;
    for (size_t cut : {0, 1, 2}) {
        SCOPED_TRACE(cut);
        const std::string path = folder / "cut.bmp";
        WriteWholeFile(path, Bytes(whole.begin(), whole.end() - static_cast<ptrdiff_t>(cut)));
        std::unique_ptr<XFile> file(NewFile(path));
        EXPECT_EQ(IsReadableBitmap(*file), cut <= 1);
        EXPECT_EQ(Read(path, kBitmapInk), cut <= 1 ? ink : Bytes());
    }
}

// Each row is rounded up to whole 4-byte words: 33 × 1 = 33 bits becomes 64 bits, or 8 bytes, and
// 37 × 8 = 296 bits becomes 320, or 40. The last case needs 8589934588 bytes, beyond int32_t.
TEST(XBitmapReader, RowBytes) {
    struct Case {
        int32_t width;
        int32_t bits;
        int64_t bytes;
    };
    const Case cases[] = {
        {3, 24, 12},
        {3, 1, 4},
        {5, 4, 4},
        {1, 1, 4},
        {33, 1, 8},
        {37, 8, 40},
        {5, 16, 12},
        {3, 32, 12},
        {7, 2, 4},
        {8000, 24, 24000},
        {0x7FFFFFFF, 32, int64_t{0x7FFFFFFF} * 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RowBytes(c.width, c.bits), c.bytes) << c.width << " x " << c.bits;
    }
}

TEST(XBitmapReader, InfoOfTopDownAndNonBitmapFiles) {
    std::unique_ptr<XFile> file(NewFile(Sample("valid/24bit-top-down.bmp")));
    int32_t width = 0, height = 0, bits = 0, ppm = 0;
    // A top-down bitmap must still report a positive height of 3.
    GetBitmapInfo(width, height, bits, ppm, *file);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(ppm, 2835);

    TempFolder folder;
    WriteWholeFile(folder / "text.bmp", {'B', 'A', 0, 0});
    std::unique_ptr<XFile> text(NewFile(folder / "text.bmp"));
    EXPECT_FALSE(IsBitmapFile(*text));
    width = height = 7;
    // For a file without the "BM" magic, width and height are set to 0, and `bits` keeps the 24
    // left by the first call.
    GetBitmapInfo(width, height, bits, ppm, *text);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(bits, 24);  // untouched
    EXPECT_EQ(GetBitmapHeight(*text), 0);
    EXPECT_TRUE(IsBitmapFile(*file));
}

// Cancels at the second row.
class CancelSecondRow : public XProgress {
  public:
    // Begin(3) sets up three steps, and Poll throws a cancellation when the count reaches 2.
    CancelSecondRow() : XProgress(XString("rows"), kNever, true) { Begin(3); }
    void Poll() override {
        if (Count() == 2) throw XError(XError::kCancelled);
    }
};

TEST(XBitmapReader, CancellationStopsTheRead) {
    std::unique_ptr<XFile> file(NewFile(Sample("valid/24bit-w37.bmp")));
    CancelSecondRow progress;
    XImage image;
    try {
        ReadBitmap(image, *file, kBitmapInk);
        ADD_FAILURE() << "not cancelled";
    } catch (const XError& error) {
        EXPECT_EQ(error.code, XError::kCancelled);
    }
    // The image already has its full 37 × 3 bounds when the cancellation arrives, and it is left
    // at that size.
    EXPECT_EQ(image.bounds, XRect(0, 0, 37, 3));
}

}  // namespace
