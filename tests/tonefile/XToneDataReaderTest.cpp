#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ToneDataBytes.h"
#include "WriterTestFiles.h"
#include "framework/XError.h"
#include "framework/XProgress.h"
#include "imaging/XImage.h"
#include "tonefile/XFile.h"
#include "tonefile/XGreyBitmapExport.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XToneDataExport.h"
#include "tonefile/XToneDataReader.h"

namespace {

using tdt::Bytes;

// A sink that records what it is handed.
class RecordingSink : public XToneImageSink {
  public:
    void Begin(const XToneImageItem& image) override {
        ++begun;
        rowBytes = image.storedWidth * image.pixelBytes;
    }
    void Row(int32_t r, const uint8_t* row) override {
        rows.push_back(r);
        bytes.insert(bytes.end(), row, row + rowBytes);
    }
    int begun = 0;
    size_t rowBytes = 0;
    std::vector<int32_t> rows;
    Bytes bytes;
};

// The reason the reader gives for refusing the file; empty when it reads.
// Every way of reading must agree; a refusal from the fields comes before the
// sink hears of the image. why, when given, receives the refusal's kind.
std::string Refusal(XFile& file, uint32_t id = 111, bool fromFields = true,
                    XError::Reason* why = nullptr) {
    std::string reasons[3];
    XError::Reason kinds[3] = {XError::kNoReason, XError::kNoReason, XError::kNoReason};
    RecordingSink sink;
    for (int way = 0; way < 3; ++way) {
        try {
            if (way == 2) {
                XToneDataReader reader(file, id, sink);
            } else {
                XToneDataReader reader(file, way == 0);
            }
        } catch (const XToneDataError& error) {
            reasons[way] = error.reason;
            kinds[way] = error.why;
        }
    }
    EXPECT_EQ(reasons[0], reasons[1]);
    EXPECT_EQ(reasons[0], reasons[2]);
    EXPECT_EQ(kinds[0], kinds[1]);
    EXPECT_EQ(kinds[0], kinds[2]);
    if (why) *why = kinds[0];
    if (!reasons[0].empty() && fromFields) {
        EXPECT_EQ(sink.begun, 0) << "refused only after it started";
    }
    return reasons[0];
}

TEST(XToneDataReader, HostileFilesAreRefusedFromTheirFields) {
    struct Case {
        const char* name;
        uint32_t id;
        const char* reason;
        XError::Reason why;
    };
    const Case cases[] = {
        {"overflow", 111, "item 111: image larger than 30000 x 30000 pixels", XError::kTooLarge},
        {"tall", 111, "item 111: image larger than 30000 x 30000 pixels", XError::kTooLarge},
        {"wide", 111, "item 111: image larger than 30000 x 30000 pixels", XError::kTooLarge},
        {"thumbnail", 112, "item 112: image larger than 48 x 48 pixels", XError::kTooLarge},
        {"pixelbytes", 111, "item 111: unknown pixel size", XError::kDamagedToneData},
    };
    for (const Case& c : cases) {
        std::unique_ptr<XFile> file(
            NewFile(SourcePath(std::string("tests/data/tdt/hostile/") + c.name + ".tdt")));
        XError::Reason why = XError::kNoReason;
        EXPECT_EQ(Refusal(*file, c.id, true, &why), c.reason) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
}

// A file without the magic is no tone data file; one whose items cannot be
// followed is a damaged one.
TEST(XToneDataReader, RefusalsTellAForeignFileFromADamagedOne) {
    Bytes cut = tdt::Magic();
    tdt::PutInteger(cut, 101, 7);
    cut.pop_back();
    Bytes trailing = tdt::Magic();
    trailing.push_back(0);
    Bytes magicCut = tdt::Magic();
    magicCut.pop_back();
    struct Case {
        const char* name;
        Bytes bytes;
        XError::Reason why;
    };
    const Case cases[] = {
        {"empty", {}, XError::kNotToneData},
        {"bitmap", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, XError::kNotToneData},
        {"magic cut", magicCut, XError::kNotToneData},
        {"item cut", cut, XError::kDamagedToneData},
        {"trailing byte", trailing, XError::kDamagedToneData},
    };
    for (const Case& c : cases) {
        OneFileFolder one(c.bytes);
        XError::Reason why = XError::kNoReason;
        EXPECT_FALSE(Refusal(*one.file, 111, true, &why).empty()) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
}

TEST(XToneDataReader, ImagesBeyondWhatThisProgramWritesAreRefused) {
    struct Case {
        uint32_t id, width, height, k;
        uint16_t encoding;
        bool reads;
    };
    const Case cases[] = {
        {111, 30000, 1, 1, 3, true},  {111, 1, 30000, 1, 3, true}, {111, 30001, 1, 1, 3, false},
        {111, 1, 30001, 1, 3, false}, {112, 48, 48, 1, 2, true},   {112, 49, 1, 1, 2, false},
        {112, 1, 49, 1, 2, false},    {111, 4, 3, 3, 2, true},     {111, 4, 3, 2, 2, false},
        {111, 4, 3, 4, 2, false},     {111, 4, 3, 0, 2, false},    {130, 30001, 1, 1, 3, false},
    };
    for (const Case& c : cases) {
        Bytes bytes = tdt::Magic();
        tdt::PutImage(bytes, c.id, c.width, c.height, c.k, c.encoding,
                      tdt::BlankRows(c.width, c.height, c.k ? c.k : 1, c.encoding));
        OneFileFolder one(bytes);
        EXPECT_EQ(Refusal(*one.file, c.id).empty(), c.reads)
            << c.id << ": " << c.width << " x " << c.height << " x " << c.k;
    }
}

// An item id that comes again is refused before the repeat is inflated: the
// second image here holds more rows than its fields promise, which would be
// refused otherwise.
TEST(XToneDataReader, ARepeatedItemIsRefusedBeforeItIsRead) {
    Bytes bytes = tdt::Magic();
    tdt::PutImage(bytes, 111, 4, 3, 1, 3, tdt::BlankRows(4, 3, 1, 3));
    tdt::PutInteger(bytes, 121, 1);
    tdt::PutImage(bytes, 111, 4, 3, 1, 3, tdt::BlankRows(4, 3000, 1, 3));
    OneFileFolder one(bytes);
    EXPECT_EQ(Refusal(*one.file, 111, false), "item 111: appears more than once");

    Bytes integers = tdt::Magic();
    tdt::PutInteger(integers, 121, 1);
    tdt::PutInteger(integers, 121, 2);
    OneFileFolder twice(integers);
    EXPECT_EQ(Refusal(*twice.file), "item 121: appears more than once");
}

TEST(XToneDataReader, InflatingStopsAtTheRowsTheFieldsPromise) {
    // A 2 x 2 image whose stream holds 8 MB: refused after one byte too many.
    Bytes rows = tdt::BlankRows(2, 2, 1, 2);
    rows.resize(8 << 20, 0);
    Bytes bytes = tdt::Magic();
    tdt::PutImage(bytes, 111, 2, 2, 1, 2, rows);
    OneFileFolder one(bytes);
    EXPECT_EQ(Refusal(*one.file, 111, false), "item 111: compressed rows hold more than the image");
}

TEST(XToneDataReader, TheSinkGetsEveryStoredRowOfItsItemOnly) {
    struct Case {
        const char* name;
        uint32_t id;
        size_t rows, rowBytes;
    };
    const Case cases[] = {{"grey", 111, 3, 5},      {"colour", 111, 2, 12},
                          {"bits", 111, 3, 9},      {"transposed", 111, 2, 6},
                          {"thumbnail", 112, 2, 3}, {"thumbnail", 111, 3, 3},
                          {"empty", 111, 0, 0},     {"smallest", 111, 0, 0}};
    for (const Case& c : cases) {
        std::unique_ptr<XFile> file(
            NewFile(SourcePath(std::string("tests/data/tdt/valid/") + c.name + ".tdt")));
        RecordingSink sink;
        XToneDataReader reader(*file, c.id, sink);
        EXPECT_EQ(sink.begun, c.rows ? 1 : 0) << c.name;
        ASSERT_EQ(sink.rows.size(), c.rows) << c.name;
        for (size_t r = 0; r < c.rows; ++r) EXPECT_EQ(sink.rows[r], static_cast<int32_t>(r));
        EXPECT_EQ(sink.bytes.size(), c.rows * c.rowBytes) << c.name;
        // Rows go to the sink; none are kept.
        for (const XToneItem& item : reader.Items()) EXPECT_TRUE(item.image.pixels.empty());
        // The same pixels as when the reader keeps them.
        XToneDataReader whole(*file, true);
        const XToneItem* item = whole.Find(c.id);
        if (c.rows && item && !item->image.transposed) {
            EXPECT_EQ(item->image.pixels, sink.bytes) << c.name;
        }
    }
}

// The bitmap file the image becomes, through the reader's sink.
Bytes BitmapOf(const XImage& image, XGreyBitmapExport& bitmap) {
    TempFolder folder;
    std::unique_ptr<XFile> tone(NewFile(folder / "t.tdt"));
    WriteReplacing(*tone, [&](XFile& written) {
        XToneDataExport writer(written);
        XToneDataExport::WriteImage(writer.stream, 111, image);
        writer.Finish();
    });
    XToneDataReader reader(*tone, 111, bitmap);
    std::unique_ptr<XFile> out(NewFile(folder / "t.bmp"));
    WriteReplacing(*out, [&](XFile& written) {
        XSetStream stream(written);
        bitmap.Write(stream);
        stream.Flush();
    });
    return ReadWholeFile(folder / "t.bmp");
}

uint32_t LittleEndian32(const uint8_t* p) {
    return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

TEST(XGreyBitmapExport, HoldsTheInkOfEveryImageKindAsGreyRowsFromTheBottom) {
    struct Case {
        int32_t width, height, k;
        bool bilevel;
    };
    // Plain, padded, transposed, three bytes per pixel, one bit per pixel.
    const Case cases[] = {{4, 3, 1, false}, {5, 2, 1, false}, {3, 7, 1, false},
                          {6, 5, 3, false}, {2, 9, 3, false}, {9, 4, 1, true}};
    for (const Case& c : cases) {
        XImage image;
        image.Create(XRect(0, 0, c.width, c.height), c.k);
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t i = 0; i < c.width * c.k; ++i) {
                const uint8_t v = static_cast<uint8_t>(i * 29 + y * 71 + 5);
                image.PixelAt(0, y)[i] = c.bilevel ? (v & 1 ? 255 : 0) : v;
            }
        }
        XGreyBitmapExport bitmap;
        const Bytes file = BitmapOf(image, bitmap);
        const int32_t rowBytes = (c.width + 3) & ~3;
        ASSERT_EQ(file.size(), size_t(XGreyBitmapExport::kHeaderSize + rowBytes * c.height));
        EXPECT_EQ(LittleEndian32(&file[2]), file.size()) << "the size the header claims";
        EXPECT_EQ(LittleEndian32(&file[18]), uint32_t(c.width));
        EXPECT_EQ(LittleEndian32(&file[22]), uint32_t(c.height));
        EXPECT_EQ(LittleEndian32(&file[34]), uint32_t(rowBytes * c.height));
        for (int32_t y = 0; y < c.height; ++y) {
            const uint8_t* row =
                &file[XGreyBitmapExport::kHeaderSize + size_t(rowBytes) * (c.height - 1 - y)];
            for (int32_t x = 0; x < c.width; ++x) {
                EXPECT_EQ(row[x], 255 - image.PixelAt(x, y)[0]) << x << "," << y;
            }
            for (int32_t x = c.width; x < rowBytes; ++x) EXPECT_EQ(row[x], 0);
        }
    }
}

TEST(XGreyBitmapExport, RefusesSizesItsHeaderCannotHoldBeforeWriting) {
    TempFolder folder;
    WriteWholeFile(folder / "out.bmp", {});
    std::unique_ptr<XFile> out(NewFile(folder / "out.bmp"));
    {
        // Nothing received: no header is written for data that is not there.
        XGreyBitmapExport bitmap;
        XSetStream stream(*out);
        EXPECT_EQ(CodeOf([&] { bitmap.Write(stream); }), XError::kBadAccess);
    }
    // 70000 x 70000 pixels need more bytes than the header's 32-bit sizes.
    XToneImageItem huge;
    huge.width = huge.height = 70000;
    huge.storedWidth = huge.storedHeight = 70000;
    huge.pixelBytes = 1;
    XGreyBitmapExport bitmap;
    EXPECT_EQ(CodeOf([&] { bitmap.Begin(huge); }), XError::kBadAccess);
    EXPECT_FALSE(bitmap.HasPixels());
    EXPECT_TRUE(ReadWholeFile(folder / "out.bmp").empty());
}

// Cancels at the given update.
class CancellingProgress : public XProgress {
  public:
    explicit CancellingProgress(int at) : XProgress("t", kNever, true), at(at) {}
    void Poll() override {
        if (++polls >= at) throw XError(XError::kCancelled);
    }
    int at;
    int polls = 0;
};

TEST(XGreyBitmapExport, CancellingWhileWritingLeavesNoFile) {
    XImage image;
    image.Create(XRect(0, 0, 8, 40), 1);
    XGreyBitmapExport bitmap;
    BitmapOf(image, bitmap);
    for (bool existed : {false, true}) {
        TempFolder folder;
        if (existed) WriteWholeFile(folder / "out.bmp", {'o', 'l', 'd'});
        std::unique_ptr<XFile> out(NewFile(folder / "out.bmp"));
        CancellingProgress progress(20);
        EXPECT_EQ(CodeOf([&] {
                      WriteReplacing(*out, [&](XFile& written) {
                          XSetStream stream(written);
                          bitmap.Write(stream);
                      });
                  }),
                  XError::kCancelled);
        EXPECT_EQ(ListNames(folder.Path()),
                  existed ? std::vector<std::string>{"out.bmp"} : std::vector<std::string>{});
    }
}

}  // namespace
