#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "TestSupport.h"
#include "WriterTestFiles.h"
#include "framework/XError.h"
#include "framework/XProgress.h"
#include "imaging/XImage.h"
#include "tonefile/XFile.h"
#include "tonefile/XString.h"
#include "tonefile/XToneDataExport.h"
#include "tonefile/XToneDataReader.h"

namespace {

typedef std::vector<uint8_t> Bytes;
typedef std::function<void(XSetStream&)> Items;

// The pixels of an image, rows top-down without padding.
Bytes PixelsOf(const XImage& image) {
    Bytes bytes;
    const int32_t n = image.Width() * image.pixelBytes;
    for (int32_t y = image.bounds.top; y < image.bounds.bottom; ++y) {
        const uint8_t* row = image.PixelAt(image.bounds.left, y);
        bytes.insert(bytes.end(), row, row + n);
    }
    return bytes;
}

// An image of grey noise, or of 0 and 255 only.
void MakeImage(XImage& image, int32_t width, int32_t height, int32_t k, bool bilevel,
               unsigned seed) {
    image.Create(XRect(3, 4, 3 + width, 4 + height), k);
    std::mt19937 random(seed);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = image.PixelAt(3, 4 + y);
        for (int32_t i = 0; i < width * k; ++i) {
            const uint8_t value = static_cast<uint8_t>(random() % 7 * 40);
            row[i] = bilevel ? (value > 127 ? 255 : 0) : value;
        }
    }
    if (!bilevel) *image.PixelAt(3, 4) = 100;
}

struct Document {
    TempFolder folder;
    std::string path = folder / "tone.tdt";
    std::unique_ptr<XFile> file{NewFile(path)};

    void Write(const Items& items) {
        WriteReplacing(*file, [&](XFile& written) {
            XToneDataExport writer(written);
            items(writer.stream);
            writer.Finish();
        });
    }
    Bytes Contents() const { return ReadWholeFile(path); }
};

Items OneImage(const XImage& image) {
    return [&image](XSetStream& stream) { XToneDataExport::WriteImage(stream, 111, image); };
}

TEST(XToneDataExport, SmallestFileIsTheMagicAndTheToneKind) {
    Document doc;
    doc.Write([](XSetStream& stream) { XToneDataExport::WriteInteger(stream, 121, 1); });
    const Bytes expected = {'T', 'o',  'n', 'e', 'D', 'a', 't', 'a', 0, 0, 0, 0x10, 0, 0,
                            0,   0x79, 0,   0,   0,   3,   0,   0,   0, 4, 0, 0,    0, 1};
    EXPECT_EQ(doc.Contents(), expected);
}

TEST(XToneDataExport, WritingStraightOverALongerFileLeavesOnlyTheNewBytes) {
    Document doc;
    WriteWholeFile(doc.path, Bytes(100, 0xAA));
    {
        XToneDataExport writer(*doc.file);
        XToneDataExport::WriteInteger(writer.stream, 121, 1);
        writer.Finish();
    }
    const Bytes contents = doc.Contents();
    ASSERT_EQ(contents.size(), 28u);
    EXPECT_EQ(Bytes(contents.begin(), contents.begin() + 8),
              (Bytes{'T', 'o', 'n', 'e', 'D', 'a', 't', 'a'}));
}

TEST(XToneDataExport, IntegersAndTextsAreBigEndianWithoutTerminator) {
    Document doc;
    doc.Write([](XSetStream& stream) {
        XToneDataExport::WriteText(stream, 113, XString("ab\xcd\xf8"));
        XToneDataExport::WriteInteger(stream, 123, -1);
    });
    const Bytes expected = {'T', 'o', 'n', 'e', 'D',  'a',  't',  'a',                     //
                            0,   0,   0,   16,  0,    0,    0,    113, 0,   0,   0,    2,  //
                            0,   0,   0,   8,   0,    0,    0,    4,   'a', 'b', 0xcd, 0xf8,
                            0,   0,   0,   16,  0,    0,    0,    123, 0,   0,   0,    3,  //
                            0,   0,   0,   4,   0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(doc.Contents(), expected);

    XToneDataReader reader(*doc.file);
    ASSERT_EQ(reader.Items().size(), 2u);
    EXPECT_EQ(reader.Find(113)->text, "ab\xcd\xf8");
    EXPECT_EQ(reader.Find(123)->integer, -1);
    EXPECT_EQ(reader.Find(123)->payloadOffset, 48);
}

TEST(XToneDataExport, ImagesRoundTripOnOddSizes) {
    struct Case {
        int32_t width, height, k;
        bool transposed;
    };
    const Case cases[] = {{1, 1, 1, false},  {1, 6, 1, true},    {6, 1, 1, false},
                          {5, 3, 1, false},  {9, 2, 1, false},   {48, 48, 1, false},
                          {10, 20, 1, true}, {37, 19, 3, false}, {3, 5, 3, true},
                          {19, 37, 1, true}, {40, 17, 3, false}};
    for (const Case& c : cases) {
        XImage image;
        MakeImage(image, c.width, c.height, c.k, false,
                  static_cast<unsigned>(c.width * 100 + c.height));
        Document doc;
        doc.Write(OneImage(image));
        XToneDataReader reader(*doc.file);
        ASSERT_EQ(reader.Items().size(), 1u);
        const XToneItem& item = reader.Items()[0];
        EXPECT_EQ(item.type, XToneDataExport::kImage);
        const XToneImageItem& read = item.image;
        EXPECT_EQ(read.transposed, c.transposed ? 1 : 0) << c.width << "x" << c.height;
        EXPECT_EQ(read.storedWidth, uint32_t(c.transposed ? c.height : c.width));
        EXPECT_EQ(read.storedHeight, uint32_t(c.transposed ? c.width : c.height));
        EXPECT_EQ(read.pixelBytes, uint32_t(c.k));
        EXPECT_EQ(read.encoding, 2);
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(read.filterRows[1] + read.filterRows[2] + read.filterRows[3] +
                      read.filterRows[4] + read.filterRows[5],
                  read.storedHeight);
        EXPECT_EQ(read.pixels, PixelsOf(image)) << c.width << "x" << c.height;
    }
}

// The image item byte by byte, without the reader: the header fields in
// their order, the compressed size against the item size, and the rows as
// they inflate.
TEST(XToneDataExport, ImageItemBytes) {
    struct Case {
        const char* what;
        int32_t width, height;
        Bytes pixels;  // rows top-down
        Bytes fields;  // width, height, pixel bytes, transposed, encoding
        Bytes rows;    // decompressed
    };
    const Case cases[] = {
        // Stored row r is column r. Row 0 may only go left; row 1 ties
        // up (3) and the variant (5) at cost 30 and keeps up.
        {"grey 2 x 3, transposed",
         2,
         3,
         {10, 20, 30, 40, 50, 60},
         {0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0, 2},
         {2, 10, 20, 20, 3, 10, 10, 10}},
        // Leftmost pixel in the top bit; the unused low bits stay 0.
        {"bilevel 9 x 2, one bit per pixel",
         9,
         2,
         {255, 0, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255},
         {0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3},
         {0xA1, 0x80, 0x00, 0x80}},
    };
    for (const Case& c : cases) {
        XImage image;
        image.Create(XRect(0, 0, c.width, c.height), 1);
        for (int32_t y = 0; y < c.height; ++y) {
            std::memcpy(image.PixelAt(0, y), c.pixels.data() + y * c.width,
                        static_cast<size_t>(c.width));
        }
        Document doc;
        doc.Write(OneImage(image));
        const Bytes file = doc.Contents();
        ASSERT_GE(file.size(), 8u + 16u + 20u) << c.what;
        const Bytes header(file.begin() + 8, file.begin() + 20);
        EXPECT_EQ(header, (Bytes{0, 0, 0, 16, 0, 0, 0, 111, 0, 0, 0, 1})) << c.what;
        const uint32_t payload = BigEndian32(&file[20]);
        EXPECT_EQ(Bytes(file.begin() + 24, file.begin() + 40), c.fields) << c.what;
        const uint32_t compressed = BigEndian32(&file[40]);
        EXPECT_EQ(payload, 20 + compressed) << c.what;
        ASSERT_EQ(file.size(), 44 + compressed) << c.what;
        Bytes rows(c.rows.size() + 1);
        uLongf size = static_cast<uLongf>(rows.size());
        ASSERT_EQ(uncompress(rows.data(), &size, &file[44], compressed), Z_OK) << c.what;
        rows.resize(size);
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

TEST(XToneDataExport, LargeTallImagesAreNotTransposed) {
    XImage image;
    image.Create(XRect(0, 0, 1000, 5000), 3);
    for (int32_t y = 0; y < 5000; ++y) {
        uint8_t* row = image.PixelAt(0, y);
        for (int32_t i = 0; i < 3000; ++i) row[i] = static_cast<uint8_t>((i * 7 + y * 3) / 16);
    }
    Document doc;
    doc.Write(OneImage(image));
    XToneDataReader reader(*doc.file);
    const XToneImageItem& read = reader.Items()[0].image;
    EXPECT_EQ(read.transposed, 0);
    EXPECT_EQ(read.storedWidth, 1000u);
    EXPECT_EQ(read.storedHeight, 5000u);
    EXPECT_TRUE(read.pixels == PixelsOf(image));
}

// Tall images are stored turned while they hold fewer than 4,194,304 bytes.
TEST(XToneDataExport, TranspositionEndsAtFourMebibytes) {
    struct Case {
        int32_t width, height, k;
        bool transposed;
    };
    const Case cases[] = {{1024, 4096, 1, false},
                          {1023, 4096, 1, true},
                          {1024, 1366, 3, false},
                          {1024, 1365, 3, true}};
    for (const Case& c : cases) {
        XImage image;
        image.Create(XRect(0, 0, c.width, c.height), c.k);
        for (int32_t y = 0; y < c.height; ++y) {
            std::memset(image.PixelAt(0, y), 0, static_cast<size_t>(c.width) * c.k);
        }
        Document doc;
        doc.Write(OneImage(image));
        XToneDataReader reader(*doc.file, false);
        const XToneImageItem& read = reader.Items()[0].image;
        EXPECT_EQ(read.transposed, c.transposed ? 1 : 0) << c.width << "x" << c.height;
        EXPECT_EQ(read.storedWidth, uint32_t(c.transposed ? c.height : c.width));
    }
}

TEST(XToneDataExport, EmptyImageHasAnEmptyPayload) {
    XImage image;
    Document doc;
    doc.Write(OneImage(image));
    const Bytes expected = {'T', 'o', 'n', 'e', 'D', 'a', 't', 'a', 0, 0, 0, 16,
                            0,   0,   0,   111, 0,   0,   0,   1,   0, 0, 0, 0};
    EXPECT_EQ(doc.Contents(), expected);
}

TEST(XToneDataExport, BilevelImagesArePackedOneBitPerPixel) {
    XImage image;
    MakeImage(image, 9, 3, 1, true, 5);
    Document doc;
    doc.Write(OneImage(image));
    XToneDataReader reader(*doc.file);
    const XToneImageItem& read = reader.Items()[0].image;
    EXPECT_EQ(read.encoding, 3);
    EXPECT_EQ(read.pixels, PixelsOf(image));

    // Two bytes per row: eight pixels, then one in the top bit.
    const Bytes contents = doc.Contents();
    Bytes rows(16);
    uLongf size = static_cast<uLongf>(rows.size());
    ASSERT_EQ(uncompress(rows.data(), &size, contents.data() + read.compressedOffset,
                         read.compressedSize),
              Z_OK);
    ASSERT_EQ(size, 6u);
    for (int32_t y = 0; y < 3; ++y) {
        const uint8_t* pixels = image.PixelAt(3, 4 + y);
        uint8_t first = 0;
        for (int i = 0; i < 8; ++i) first = static_cast<uint8_t>(first << 1 | (pixels[i] == 255));
        EXPECT_EQ(rows[2 * y], first);
        EXPECT_EQ(rows[2 * y + 1], pixels[8] == 255 ? 0x80 : 0x00);
    }

    // One grey pixel makes the whole image filtered.
    *image.PixelAt(11, 6) = 128;
    Document grey;
    grey.Write(OneImage(image));
    XToneDataReader greyReader(*grey.file);
    EXPECT_EQ(greyReader.Items()[0].image.encoding, 2);
    EXPECT_EQ(greyReader.Items()[0].image.pixels, PixelsOf(image));
}

// Counts what the writer reports and cancels once `cancelAt` rows are done.
class CountingProgress : public XProgress {
  public:
    CountingProgress() : XProgress("writing", kNever, true) {}
    bool Step() override {
        ++steps;
        return XProgress::Step();
    }
    void Poll() override {
        ++polls;
        if (cancelAt >= 0 && steps >= cancelAt) throw XError(XError::kCancelled);
    }
    int steps = 0;
    int polls = 0;
    int cancelAt = -1;
};

TEST(XToneDataExport, ReportsEachExaminedPixelAndEachStoredRow) {
    struct Case {
        bool bilevel;
        int32_t greyAt;  // index of a grey pixel, -1 for none
        int examined;
    };
    // A 6 x 4 image: the bilevel test stops just after the first grey pixel.
    const Case cases[] = {{true, -1, 24}, {true, 13, 14}, {true, 0, 1}};
    for (const Case& c : cases) {
        XImage image;
        MakeImage(image, 6, 4, 1, c.bilevel, 9);
        if (c.greyAt >= 0) *image.PixelAt(3 + c.greyAt % 6, 4 + c.greyAt / 6) = 100;
        CountingProgress progress;
        ProgressBegin(4);
        Document doc;
        doc.Write(OneImage(image));
        EXPECT_EQ(progress.steps, 4);
        // One poll for the begin, one per examined pixel, one per row.
        EXPECT_EQ(progress.polls, 1 + c.examined + 4) << c.greyAt;
    }
}

TEST(XToneDataExport, FailuresLeaveNoFileAndKeepAnExistingTarget) {
    XImage image;
    MakeImage(image, 300, 200, 1, false, 3);
    const auto writeLimited = [&](XFile& file, int64_t limit) {
        LimitedFile limited(file, limit);
        XToneDataExport writer(limited);
        XToneDataExport::WriteImage(writer.stream, 111, image);
        XToneDataExport::WriteInteger(writer.stream, 121, 1);
        writer.Finish();
    };
    for (bool existed : {false, true}) {
        for (int64_t limit : {0, 5, 100, 10000}) {
            Document doc;
            const Bytes old = {'o', 'l', 'd'};
            if (existed) WriteWholeFile(doc.path, old);
            EXPECT_THROW(
                WriteReplacing(*doc.file, [&](XFile& written) { writeLimited(written, limit); }),
                XError);
            if (existed) {
                EXPECT_EQ(doc.Contents(), old);
                EXPECT_EQ(ListNames(doc.folder.Path()), std::vector<std::string>{"tone.tdt"});
            } else {
                EXPECT_TRUE(ListNames(doc.folder.Path()).empty()) << limit;
            }
        }
        // Cancelled at row 5.
        Document doc;
        const Bytes old = {'o', 'l', 'd'};
        if (existed) WriteWholeFile(doc.path, old);
        CountingProgress progress;
        progress.cancelAt = 5;
        ProgressBegin(200);
        try {
            doc.Write(OneImage(image));
            ADD_FAILURE() << "not cancelled";
        } catch (const XError& error) {
            EXPECT_EQ(error.code, XError::kCancelled);
        }
        EXPECT_EQ(progress.steps, 5);
        EXPECT_EQ(ListNames(doc.folder.Path()).size(), existed ? 1u : 0u);
        if (existed) {
            EXPECT_EQ(doc.Contents(), old);
        }
    }
}

TEST(XToneDataExport, WritingTheSameDocumentAgainGivesTheSameBytes) {
    XImage image;
    MakeImage(image, 64, 30, 1, false, 11);
    XImage thumbnail;
    MakeImage(thumbnail, 48, 48, 1, true, 12);
    const Items items = [&](XSetStream& stream) {
        XToneDataExport::WriteImage(stream, 111, image);
        XToneDataExport::WriteImage(stream, 112, thumbnail);
        XToneDataExport::WriteText(stream, 113, XString("info"));
        XToneDataExport::WriteInteger(stream, 121, 1);
    };
    Document doc;
    WriteWholeFile(doc.path, Bytes(100000, 0xAA));  // longer than the new file
    doc.Write(items);
    const Bytes first = doc.Contents();
    doc.Write(items);
    EXPECT_EQ(doc.Contents(), first);
    EXPECT_EQ(ListNames(doc.folder.Path()), std::vector<std::string>{"tone.tdt"});

    XToneDataReader reader(*doc.file);
    ASSERT_EQ(reader.Items().size(), 4u);
    EXPECT_EQ(reader.Items()[1].image.encoding, 3);
    EXPECT_EQ(reader.FileLength(), static_cast<int32_t>(first.size()));
}

TEST(XToneDataReader, DamagedOrForeignFilesAreRefusedCleanly) {
    XImage image;
    MakeImage(image, 20, 7, 1, false, 13);
    Document doc;
    doc.Write([&](XSetStream& stream) {
        XToneDataExport::WriteImage(stream, 111, image);
        XToneDataExport::WriteText(stream, 113, XString("info"));
        XToneDataExport::WriteInteger(stream, 121, 1);
    });
    const Bytes good = doc.Contents();
    const std::string path = doc.folder / "damaged.tdt";
    std::unique_ptr<XFile> damaged(NewFile(path));

    // Every cut is refused unless it ends after the magic or after an item.
    int refused = 0;
    for (size_t length = 0; length < good.size(); ++length) {
        WriteWholeFile(path, Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(length)));
        try {
            XToneDataReader reader(*damaged);
        } catch (const XError&) {
            ++refused;
        }
    }
    EXPECT_EQ(refused, static_cast<int>(good.size()) - 3);

    // Any changed byte reads or is refused, but never crashes.
    std::mt19937 random(17);
    for (int trial = 0; trial < 2000; ++trial) {
        Bytes bytes = good;
        bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        WriteWholeFile(path, bytes);
        try {
            XToneDataReader reader(*damaged);
        } catch (const XError&) {
        }
    }

    WriteWholeFile(path, {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0});
    try {
        XToneDataReader reader(*damaged);
        ADD_FAILURE() << "read a foreign file";
    } catch (const XToneDataError& error) {
        XString text;
        EXPECT_TRUE(error.GetMessageText(text));
        EXPECT_STREQ(text.CStr(), "not a tone data file");
    }
}

}  // namespace
