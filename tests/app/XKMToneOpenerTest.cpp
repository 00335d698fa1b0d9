/*
 * Checks the opener of tone data files through a test document driven like the window. Make fills
 * a document from a generated bitmap and chosen settings, then writes the file. Reopen loads that
 * file into a fresh document and writes it again, so equal bytes show that the opener restored
 * every field the generator reads. Other tests cover the search for a resolution and line count
 * that give a stored pitch, and items this program does not write. They also check that refused or
 * cancelled opens leave the document as it was, and that a cut thumbnail follows new tiles while
 * an imported one stays.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/XKMIds.h"
#include "app/XKMSettings.h"
#include "app/XKMToneOpener.h"
#include "framework/XProgress.h"
#include "tonefile/XFile.h"
#include "tonefile/XToneDataExport.h"
#include "tonefile/XToneDataReader.h"

namespace {

// Compared byte for byte against the title of the single message the foreign-item test expects.
const char kWarningTitle[] = "\xd7\xa2\xd2\xe2";  // 注意

// kBilevel paints only 0 and 255; kGrey paints a spread of greys.
enum Picture { kGrey, kBilevel };

// Every choice Make feeds to one document. Strings are typed as given, and fields whose controls
// the chosen expression and kind disable are skipped.
struct RoundTrip {
    Picture picture;
    int32_t width, height;  // taller than wide is stored transposed
    // Goes into the bitmap header; the thumbnail and later tests pass 0 for a bitmap without one.
    int32_t pixelsPerMetre;
    // Selection indexes for the expression, image kind and size controls.
    int32_t expression, imageKind, size;
    const char* lineCount;
    const char* densityFrom;
    const char* densityTo;
    bool repeat;
    const char* name;
    const char* info;
    int thumbnail;  // 0 none, 1 cut from the tile, 2 imported
};

// Fills in one document as a user would, generates it and returns the file.
std::string Make(TempFolder& folder, const RoundTrip& c, const std::string& out) {
    TestDocument doc;
    const std::string tone = folder / "tone.bmp";
    // Bilevel pixels are black where (x*7+y*3)%5 is below 2. For example, (0,0) gives 0, which is
    // black, and (1,0) gives 2, which is white.
    WriteGreyBitmap(tone, c.width, c.height, c.pixelsPerMetre, [&](int32_t x, int32_t y) {
        if (c.picture == kBilevel) return static_cast<uint8_t>((x * 7 + y * 3) % 5 < 2 ? 0 : 255);
        // The mask wraps the product. For example, (7,1) gives 259+11=270, which is stored as 14.
        return static_cast<uint8_t>((x * 37 + y * 11) & 0xFF);
    });
    doc.Run(km::kImportTone, tone);
    // Cutting works on the tone image imported just above, so it must come after that import.
    if (c.thumbnail == 1) doc.command.Command(km::kCutThumbnail, nullptr);
    if (c.thumbnail == 2) {
        const std::string thumb = folder / "thumb.bmp";
        WriteGreyBitmap(thumb, 30, 48, 0, [](int32_t x, int32_t y) { return uint8_t(x * y); });
        doc.Run(km::kImportThumbnail, thumb);
    }
    doc.Select(km::kExpression, c.expression);
    doc.Select(km::kImageKind, c.imageKind);
    // Only controls the user could reach are typed, so a disabled field keeps whatever the
    // document gives it.
    if (doc.command.IsControlEnabled(km::kLineCount)) doc.Type(km::kLineCount, c.lineCount);
    if (doc.command.IsControlEnabled(km::kName)) doc.Type(km::kName, c.name);
    if (doc.command.IsControlEnabled(km::kDensityFrom)) doc.Type(km::kDensityFrom, c.densityFrom);
    if (doc.command.IsControlEnabled(km::kDensityTo)) doc.Type(km::kDensityTo, c.densityTo);
    if (doc.command.IsControlEnabled(km::kRepeat))
        doc.command.SetControlChecked(km::kRepeat, c.repeat);
    if (doc.command.IsControlEnabled(km::kSize)) doc.Select(km::kSize, c.size);
    doc.Type(km::kFileInfo, c.info);
    // Validate must pass before Generate, and an empty LastMessage afterwards means no dialog was
    // shown.
    EXPECT_TRUE(doc.Validate());
    doc.Run(km::kGenerate, out);
    EXPECT_EQ(doc.LastMessage(), "");
    return out;
}

// Opens a file through the command and generates it again unchanged.
std::vector<uint8_t> Reopen(const std::string& in, const std::string& out, int32_t command) {
    // A fresh document on each call, so nothing from Make or from an earlier reopen carries over.
    TestDocument doc;
    doc.Run(command, in);
    EXPECT_EQ(doc.LastMessage(), "") << in;
    EXPECT_TRUE(doc.Validate());
    doc.Run(km::kGenerate, out);
    return ReadWholeFile(out);
}

TEST(XKMToneOpener, EveryFileThisProgramWritesOpensToTheSameBytes) {
    // Every expression with every image kind, over bilevel and grey, wide
    // and transposed images, with and without resolution and thumbnails.
    const char* const lineCounts[] = {"60", "133.3", "0", "1000", "27.5", "85"};
    // Pixels per metre written into the bitmap, with 0 meaning none.
    const int32_t resolutions[] = {11811, 0, 23622, 48583, 2835, 14173};
    const char* const infos[] = {"", "sample \xcd\xf8", "x"};
    TempFolder folder;
    int index = 0;
    // Ten expressions by four kinds make 40 cases. The index drives the modulo choices, so the
    // fields vary against each other. For example, index 7 is a bilevel 19 by 37 image with no
    // resolution, size 3, "133.3" lines, densities "33" to "100", no repeat, name "dots" and a cut
    // thumbnail.
    for (int32_t expression = 0; expression < 10; ++expression) {
        for (int32_t kind = 0; kind < 4; ++kind, ++index) {
            // Every third index, starting at 1, swaps width and height.
            const bool tall = index % 3 == 1;
            const RoundTrip c{index % 2 ? kBilevel : kGrey,
                              tall ? 19 : 37,
                              tall ? 37 : 19,
                              resolutions[index % 6],
                              expression,
                              kind,
                              index % 4,
                              lineCounts[index % 6],
                              index % 5 == 0 ? "" : "33",
                              index % 7 == 0 ? "100" : "7",
                              index % 2 == 0,
                              index % 3 ? "dots" : "",
                              infos[index % 3],
                              index % 3};
            SCOPED_TRACE(::testing::Message() << "expression " << expression << " kind " << kind);
            // Every case rewrites the same file names in the folder.
            const std::string first = Make(folder, c, folder / "first.tdt");
            EXPECT_EQ(Reopen(first, folder / "opened.tdt", km::kOpenTone), ReadWholeFile(first));
            // An import of a tone data file opens it: the first bytes decide.
            EXPECT_EQ(Reopen(first, folder / "imported.tdt", km::kImportTone),
                      ReadWholeFile(first));
        }
    }
}

// CellPitch turns a resolution and a line count into the stored pitch. FindPitch must return some
// pair that maps back to exactly that pitch.
TEST(XKMToneOpener, FindsAResolutionAndLineCountForEveryPitch) {
    struct Case {
        int32_t resolution;
        const char* lineCount;
        int32_t expectedResolution;  // the first that gives the pitch
    };
    // The {300, "65.0", 600} case shows that a pitch made at 300 can also be reached from 600, and
    // that 600 is the one found.
    const Case cases[] = {{600, "60.0", 600}, {1200, "133.3", 1200}, {300, "65.0", 600},
                          {350, "85.0", 350}, {72, "7.5", 600},      {9999, "999.9", 0},
                          {1, "1.0", 600},    {4321, "1.1", 0},      {600, "1000.0", 600}};
    for (const Case& c : cases) {
        const int32_t pitch = XKMCommand::CellPitch(c.resolution, XString(c.lineCount).ToFloat());
        int32_t resolution = 0;
        XString lineCount;
        ASSERT_TRUE(XKMToneOpener::FindPitch(pitch, resolution, lineCount)) << c.lineCount;
        EXPECT_EQ(XKMCommand::CellPitch(resolution, lineCount.ToFloat()), pitch);
        // A zero expectation accepts any resolution and checks only the round trip.
        if (c.expectedResolution) {
            EXPECT_EQ(resolution, c.expectedResolution) << c.lineCount;
        }
    }
    int32_t resolution = 0;
    XString lineCount;
    // Neither a negative pitch nor the largest int32 has a pair, so FindPitch must report failure.
    EXPECT_FALSE(XKMToneOpener::FindPitch(-5, resolution, lineCount));
    EXPECT_FALSE(XKMToneOpener::FindPitch(0x7FFFFFFF, resolution, lineCount));
}

// A file as another program might write it.
std::string WriteForeign(TempFolder& folder, uint16_t pixelBytes) {
    const std::string path = folder / "foreign.tdt";
    std::unique_ptr<XFile> file(NewFile(path));
    file->CreateFile();
    XToneDataExport writer(*file);
    XImage image;
    image.Create(XRect(0, 0, 5, 3), pixelBytes);
    for (int32_t y = 0; y < 3; ++y) {
        // Each row holds bytes x*40 truncated to 8 bits. With 3 bytes per pixel, x runs from 0 to
        // 14, and x=7 gives 280, which is stored as 24.
        for (int32_t x = 0; x < 5 * pixelBytes; ++x) image.PixelAt(0, y)[x] = uint8_t(x * 40);
    }
    XToneDataExport::WriteImage(writer.stream, km::kItemToneImage, image);
    XToneDataExport::WriteInteger(writer.stream, km::kItemToneKind, 1);
    // Image kind 1 with densities: "other".
    XToneDataExport::WriteInteger(writer.stream, km::kItemImageKind, 1);
    XToneDataExport::WriteInteger(writer.stream, km::kItemDensityFrom, 20000);  // 30.5 %
    // Opens as "100" in the To field.
    XToneDataExport::WriteInteger(writer.stream, km::kItemDensityTo, 65536);
    // An item number the opener does not know. The warning must name it, and the regenerated file
    // must drop it.
    XToneDataExport::WriteInteger(writer.stream, 140, 7);
    writer.Finish();
    return path;
}

TEST(XKMToneOpener, ForeignItemsOpenAfterAWarningThatNamesThem) {
    TempFolder folder;
    const std::string path = WriteForeign(folder, 3);
    TestDocument doc;
    doc.Run(km::kOpenTone, path);
    // Exactly one message: the warning, with no error after it.
    ASSERT_EQ(doc.ui->Messages().size(), 1u);
    EXPECT_STREQ(doc.ui->Messages()[0].title.CStr(), kWarningTitle);
    const std::string text = doc.LastMessage();
    for (const char* item : {" 111: ", " 128: ", " 140: "}) {
        EXPECT_NE(text.find(item), std::string::npos) << item;
    }
    // 31 %: the nearest whole percent.
    EXPECT_NE(text.find("31"), std::string::npos);
    // One opened change recorded for each of the three items the warning names.
    EXPECT_EQ(doc.command.OpenedChanges().size(), 3u);
    EXPECT_EQ(doc.Text(km::kDensityFrom), "31");
    EXPECT_EQ(doc.Text(km::kDensityTo), "100");
    // Kind 1 with densities, as written, comes back as selection 3.
    EXPECT_EQ(doc.command.GetControlSelection(km::kImageKind), 3);
    ASSERT_TRUE(doc.command.ToneImage().HasPixels());
    // The three-byte pixels are reduced to one byte each on opening.
    EXPECT_EQ(doc.command.ToneImage().pixelBytes, 1);
    EXPECT_EQ(doc.Text(km::kSizeText), "?");

    ASSERT_TRUE(doc.Validate());
    const std::string out = folder / "out.tdt";
    doc.Run(km::kGenerate, out);
    std::unique_ptr<XFile> file(NewFile(out));
    XToneDataReader reader(*file);
    EXPECT_EQ(reader.Find(140), nullptr);
    // The rewritten density is DensityFixed of the rounded percent, not the 20000 that was read.
    EXPECT_EQ(reader.Find(km::kItemDensityFrom)->integer, XKMCommand::DensityFixed(31));
    EXPECT_EQ(reader.Find(km::kItemToneImage)->image.pixelBytes, 1u);
}

// Cancels at the first row, as the user would from the dialog.
class CancellingProgress : public XProgress {
  public:
    // Poll throws the cancellation error on its first call, so an open that reports progress
    // unwinds as a user cancel would.
    explicit CancellingProgress(const XString& title) : XProgress(title, kAuto, true) {}
    void Poll() override { XError::Throw(XError::kCancelled); }
};

TEST(XKMToneOpener, ARefusedOrCancelledFileLeavesTheDocument) {
    TempFolder folder;
    // A complete, valid file whose expression 2 and info differ from what each document below
    // holds.
    RoundTrip c{kGrey, 9, 4, 11811, 2, 2, 3, "60", "10", "90", true, "", "info", 1};
    const std::string good = Make(folder, c, folder / "good.tdt");
    const std::string tone = folder / "tone.bmp";
    WriteGreyBitmap(tone, 20, 10, 11811, [](int32_t x, int32_t) { return uint8_t(x); });
    std::vector<uint8_t> bytes = ReadWholeFile(good);
    // Dropping the last three bytes leaves a truncated file.
    bytes.resize(bytes.size() - 3);
    WriteWholeFile(folder / "cut.tdt", bytes);
    WriteWholeFile(folder / "text.tdt", {'h', 'e', 'l', 'l', 'o'});

    struct Case {
        const char* name;
        const char* says;  // besides the file's name
    };
    const Case cases[] = {
        {"cut.tdt", "\xcd\xf8\xd6\xbd\xce\xc4\xbc\xfe\xd2\xd1\xcb\xf0\xbb\xb5"},  // 网纸文件已损坏
        {"text.tdt", "\xb2\xbb\xca\xc7\xcd\xf8\xd6\xbd\xce\xc4\xbc\xfe"},  // 不是网纸文件
        {"good.tdt", nullptr}};
    for (const Case& each : cases) {
        TestDocument doc;
        doc.Run(km::kImportTone, tone);
        doc.Type(km::kFileInfo, "kept");
        // Only the good file gets the cancelling progress, so its open stops partway.
        if (!each.says) {
            doc.ui->SetProgressMaker(
                [](const XString& title, uint8_t, bool) { return new CancellingProgress(title); });
        }
        doc.Run(km::kOpenTone, folder / each.name);
        if (each.says) {
            EXPECT_NE(doc.LastMessage().find(each.name), std::string::npos);
            EXPECT_NE(doc.LastMessage().find(each.says), std::string::npos);
        } else {
            EXPECT_EQ(doc.LastMessage(), "");
        }
        // Width 20, the "kept" info, the default name and expression 0 all come from the earlier
        // import. A failed or cancelled open must leave them as they were.
        EXPECT_EQ(doc.command.ToneImage().Width(), 20) << each.name;
        EXPECT_EQ(doc.Text(km::kFileInfo), "kept");
        EXPECT_EQ(doc.command.DefaultFileName(), XString("tone.tdt"));
        EXPECT_EQ(doc.command.GetControlSelection(km::kExpression), 0);
    }
}

TEST(XKMToneOpener, ACutThumbnailFollowsItsTileAndAnImportedOneStays) {
    TempFolder folder;
    const std::string a = folder / "a.bmp";
    const std::string b = folder / "b.bmp";
    const std::string thumb = folder / "thumb.bmp";
    WriteGreyBitmap(a, 8, 8, 0, [](int32_t, int32_t) { return uint8_t(10); });
    WriteGreyBitmap(b, 8, 8, 0, [](int32_t, int32_t) { return uint8_t(200); });
    WriteGreyBitmap(thumb, 4, 4, 0, [](int32_t, int32_t) { return uint8_t(90); });

    TestDocument doc;
    doc.Run(km::kImportTone, a);
    // The thumbnail is cut from tile a.
    doc.command.Command(km::kCutThumbnail, nullptr);
    EXPECT_TRUE(doc.command.ThumbnailIsCut());
    doc.Run(km::kImportTone, b);
    // Ink of grey 200 over grey 10: the cut came again from the new tile.
    EXPECT_EQ(*doc.command.Thumbnail().PixelAt(5, 5), *doc.command.ToneImage().PixelAt(5, 5));
    // A cut thumbnail comes out 48 pixels wide here.
    EXPECT_EQ(doc.command.Thumbnail().Width(), 48);

    doc.Run(km::kImportThumbnail, thumb);
    EXPECT_FALSE(doc.command.ThumbnailIsCut());
    doc.Run(km::kImportTone, a);
    // After the thumbnail is imported, importing a new tile keeps the 4-wide imported one.
    EXPECT_EQ(doc.command.Thumbnail().Width(), 4);
}

}  // namespace
