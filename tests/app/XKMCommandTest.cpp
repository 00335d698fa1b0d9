/*
 * Exercises XKMCommand end to end through TestDocument. It covers importing bitmaps and PNG files
 * as the tone image or the thumbnail, and the field rules that enable, save and restore controls
 * as the expression and image kind change. It also covers validating the typed numbers and
 * generating tone data files, which are read back with XToneDataReader. Tests using the
 * XKMCommandDocument fixture start from an imported 600 x 300 striped bitmap at 300 dpi in a
 * temporary folder. Replacement progress objects cancel at a chosen update or count steps, and
 * checks compare controls, previews, messages and written bytes.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/XKMError.h"
#include "app/XKMIds.h"
#include "app/XKMSettings.h"
#include "framework/XProgress.h"
#include "imaging/XImagePreview.h"
#include "imaging/XTool.h"
#include "tonefile/XFile.h"
#include "tonefile/XToneDataReader.h"

namespace {

// These are compared byte for byte with the titles the interface records for messages and progress
// displays.
const char kErrorTitle[] = "\xb4\xed\xce\xf3";                                   // 错误
const char kExportTitle[] = "\xbd\xa8\xc1\xa2\xcd\xf8\xd6\xbd\xce\xc4\xbc\xfe";  // 建立网纸文件
const char kImportTitle[] = "\xb5\xbc\xc8\xeb\xce\xbb\xcd\xbc\xce\xc4\xbc\xfe";  // 导入位图文件
const char kImageImportTitle[] =
    "\xb5\xbc\xc8\xeb\xcd\xbc\xcf\xf1\xce\xc4\xbc\xfe";  // 导入图像文件

// 300 dpi over 0.0254 metres per inch is 11811.02, rounded to 11811, which
// ResolutionFromPixelsPerMetre turns back into 300.
const int32_t k300Dpi = 11811;  // pixels per metre

// Positions in the kExpression list, which has ten entries; entries 4, 7 and 8 are not named here.
enum Expression {
    kNone = 0,
    kGreyScale = 1,
    kScreen = 2,
    kHung = 3,
    kLines = 5,
    kDither = 6,
    kOtherExpression = 9
};
// Positions in the kImageKind list, which has four entries.
enum ImageKind { kImage = 0, kSmear = 1, kShading = 2, kOtherKind = 3 };

// The text shown for an error code; the code is narrowed to uint8_t, so only small codes are
// passed.
std::string Message(int code) {
    XString text;
    XKMError(static_cast<uint8_t>(code)).GetMessageText(text);
    return text.CStr();
}

// Every third column is 0 and the others 200, so every row holds the same pixels.
uint8_t Stripes(int32_t x, int32_t) {
    return x % 3 == 0 ? 0 : 200;
}

// The integers and texts of a generated file, by item id, and the ids in order.
struct Items {
    std::vector<uint32_t> order;
    std::map<uint32_t, int32_t> integers;
    std::map<uint32_t, std::string> texts;
};

// Every item is recorded in order whatever its type, so tests can check the sequence as written;
// only type 3 items go to integers and type 2 items to texts.
Items ReadItems(const std::string& path) {
    std::unique_ptr<XFile> file(NewFile(path));
    XToneDataReader reader(*file, false);
    Items items;
    for (const XToneItem& item : reader.Items()) {
        items.order.push_back(item.id);
        if (item.type == 3) items.integers[item.id] = item.integer;
        if (item.type == 2) items.texts[item.id] = item.text;
    }
    return items;
}

// Cancels, as the user would from the dialog, at the given update.
class CancellingProgress : public XProgress {
  public:
    // left starts at updates and the Poll that takes it below zero throws kCancelled: with 10, the
    // eleventh Poll cancels.
    CancellingProgress(const XString& title, int updates)
        : XProgress(title, kAuto, true), left(updates) {}
    void Poll() override {
        if (--left < 0) XError::Throw(XError::kCancelled);
    }

  private:
    int left;
};

// A document holding a 600 x 300 tone image at 300 dpi.
class XKMCommandDocument : public ::testing::Test {
  protected:
    // Every fixture test begins with a successful import, and the ASSERT stops the test there if
    // the import reported anything.
    void SetUp() override {
        tone = folder / "tone.bmp";
        WriteGreyBitmap(tone, 600, 300, k300Dpi, Stripes);
        doc.Run(km::kImportTone, tone);
        ASSERT_EQ(doc.LastMessage(), "");
    }

    // Each call overwrites out.tdt in the folder, expects no message and returns the items of the
    // fresh file.
    Items Generate() {
        const std::string out = folder / "out.tdt";
        doc.Run(km::kGenerate, out);
        EXPECT_EQ(doc.LastMessage(), "");
        return ReadItems(out);
    }

    TempFolder folder;
    std::string tone;
    TestDocument doc;
};

// A fresh document with no tone image: attaching fills the four lists and applies the field rules
// for the first selections, disabling the line count and both densities and selecting size entry
// 3.
TEST(XKMCommandAttach, FillsTheListsAndRunsTheFieldRulesOnce) {
    TestDocument doc;
    std::vector<XString> items;
    doc.ui->GetControlItems(km::kExpression, items);
    ASSERT_EQ(items.size(), 10u);
    EXPECT_STREQ(items[6].CStr(), "\xa5\xc7\xa5\xa3\xa5\xb6");  // ディザ
    doc.ui->GetControlItems(km::kImageKind, items);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_STREQ(items[1].CStr(), "\xcd\xbf\xc4\xa8\xcf\xfb\xba\xc4");  // 涂抹消耗
    doc.ui->GetControlItems(km::kSize, items);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_STREQ(items[3].CStr(), "\xba\xe1\xba\xcd\xd7\xdd\xb5\xc4\xb3\xa4\xb6\xc8");
    doc.ui->GetControlItems(km::kScaleList, items);
    ASSERT_EQ(items.size(), 13u);
    EXPECT_STREQ(items[7].CStr(), "100%");

    EXPECT_EQ(doc.command.GetControlSelection(km::kExpression), 0);
    EXPECT_EQ(doc.command.GetControlSelection(km::kImageKind), 0);
    EXPECT_EQ(doc.command.GetControlSelection(km::kSize), 3);
    EXPECT_FALSE(doc.command.IsControlEnabled(km::kLineCount));
    EXPECT_EQ(doc.Text(km::kLineCount), "0.0");
    EXPECT_TRUE(doc.command.IsControlEnabled(km::kName));
    EXPECT_FALSE(doc.command.IsControlEnabled(km::kDensityFrom));
    EXPECT_FALSE(doc.command.IsControlEnabled(km::kDensityTo));
    EXPECT_EQ(doc.Text(km::kDensityTo), "0");
    EXPECT_TRUE(doc.command.IsControlEnabled(km::kSize));
    EXPECT_EQ(XTool::InactiveCursor(), 1010);

    // The saved values start over: the line count shows its initial text.
    doc.Select(km::kExpression, kScreen);
    EXPECT_EQ(doc.Text(km::kLineCount), "50.0");
    doc.Select(km::kImageKind, kOtherKind);
    EXPECT_EQ(doc.Text(km::kDensityFrom), "0");
    EXPECT_EQ(doc.Text(km::kDensityTo), "100");
}

TEST_F(XKMCommandDocument, ValidationNormalisesOrRefusesEachField) {
    struct Case {
        int32_t id;
        const char* text;
        int error;  // -1: valid
        const char* normalised;
    };
    // Error 5 refuses a line count and error 6 a density. The upper bounds are 1000 and 100, and a
    // line count of 0 or below is accepted. Accepted numbers are rewritten with one decimal for
    // the line count and none for a density, and an empty field passes and stays empty.
    const Case cases[] = {
        {km::kLineCount, "1000", -1, "1000.0"}, {km::kLineCount, "1000.1", 5, nullptr},
        {km::kLineCount, "12x", 5, nullptr},    {km::kLineCount, "0", -1, "0.0"},
        {km::kLineCount, "-3", -1, "-3.0"},     {km::kLineCount, "60", -1, "60.0"},
        {km::kLineCount, "", -1, ""},           {km::kDensityTo, "100", -1, "100"},
        {km::kDensityTo, "101", 6, nullptr},    {km::kDensityTo, "-1", 6, nullptr},
        {km::kDensityTo, "5a", 6, nullptr},     {km::kDensityTo, "007", -1, "7"},
        {km::kDensityTo, "", -1, ""},           {km::kDensityFrom, "0", -1, "0"},
        {km::kDensityFrom, "101", 6, nullptr},
    };
    // Screen together with the other kind enables the line count and both densities, so every row
    // of the table reaches its field.
    doc.Select(km::kExpression, kScreen);
    doc.Select(km::kImageKind, kOtherKind);
    // The three fields are reset to valid texts before each case so only the field under test can
    // fail, and old messages are cleared so only the validation's message is counted.
    for (const Case& c : cases) {
        doc.Type(km::kLineCount, "50");
        doc.Type(km::kDensityFrom, "10");
        doc.Type(km::kDensityTo, "90");
        doc.Type(c.id, c.text);
        doc.ui->ClearMessages();
        EXPECT_EQ(doc.Validate(), c.error < 0) << c.text;
        if (c.error < 0) {
            EXPECT_EQ(doc.Text(c.id), c.normalised) << c.text;
            EXPECT_TRUE(doc.ui->Messages().empty());
        } else {
            ASSERT_EQ(doc.ui->Messages().size(), 1u) << c.text;
            EXPECT_STREQ(doc.ui->Messages()[0].title.CStr(), kErrorTitle);
            EXPECT_EQ(doc.LastMessage(), Message(c.error)) << c.text;
            EXPECT_EQ(doc.Text(c.id), c.text) << "a refused text stays as typed";
        }
    }
}

// Fields are checked in turn, and the first refusal ends the check: 2000 stops it before
// kDensityTo's "050" is rewritten.
TEST_F(XKMCommandDocument, ValidationStopsAtTheFirstFailure) {
    doc.Select(km::kExpression, kScreen);
    doc.Select(km::kImageKind, kOtherKind);
    doc.Type(km::kLineCount, "2000");
    doc.Type(km::kDensityTo, "050");
    EXPECT_FALSE(doc.Validate());
    EXPECT_EQ(doc.LastMessage(), Message(5));
    EXPECT_EQ(doc.Text(km::kDensityTo), "050") << "later fields are untouched";

    // With the line count now accepted, "050" becomes "50" while "x" in kDensityFrom fails, so the
    // to-density is checked before the from-density.
    doc.Type(km::kLineCount, "60");
    doc.Type(km::kDensityFrom, "x");
    EXPECT_FALSE(doc.Validate());
    EXPECT_EQ(doc.Text(km::kLineCount), "60.0") << "earlier fields keep their normal form";
    EXPECT_EQ(doc.Text(km::kDensityTo), "50");
}

// The step is 65536 over the zoom, as 0x8000 is 200 % below, so 0x10000 is the 100 % of list entry
// 7.
TEST(XKMCommandAttach, TheScaleListAndThePreviewFollowEachOther) {
    TestDocument doc;
    auto* preview = dynamic_cast<XImagePreview*>(doc.ui->GetControl(km::kTonePreview));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Step(), 0x10000);
    // Entry 9 gives 0x5555, a third of 0x10000.
    doc.Select(km::kScaleList, 9);
    EXPECT_EQ(preview->Step(), 0x5555);

    // A zoom made on the preview is reported back through kToneScaleChanged: 0x40000 matches entry
    // 4, while 0x12345 matches no entry and leaves the list unselected.
    preview->ZoomCentred(0x40000);
    doc.command.Command(km::kToneScaleChanged, nullptr);
    EXPECT_EQ(doc.command.GetControlSelection(km::kScaleList), 4);
    preview->ZoomCentred(0x12345);
    doc.command.Command(km::kToneScaleChanged, nullptr);
    EXPECT_EQ(doc.command.GetControlSelection(km::kScaleList), -1);
}

// Without an imported tone image, validation refuses with error 4 before the line count is
// rewritten, so "60" stays without its decimal.
TEST(XKMCommandValidation, NeedsAToneImageFirst) {
    TestDocument doc;
    doc.Select(km::kExpression, kScreen);
    doc.Type(km::kLineCount, "60");
    EXPECT_FALSE(doc.Validate());
    EXPECT_EQ(doc.LastMessage(), Message(4));
    EXPECT_EQ(doc.Text(km::kLineCount), "60");
}

TEST(XKMCommandFields, SwitchingAwayAndBackRestoresTheFields) {
    TestDocument doc;
    doc.Select(km::kImageKind, kOtherKind);
    doc.Type(km::kName, "abc");
    doc.Type(km::kDensityFrom, "20");
    doc.Type(km::kDensityTo, "80");
    doc.command.SetControlChecked(km::kRepeat, true);

    // Switching to smear saves the other kind's fields and shows smear's own. The name is emptied
    // and disabled, only the second density stays editable with the first mirroring it, repeat is
    // cleared, and the size list is disabled at entry 0.
    doc.Select(km::kImageKind, kSmear);
    EXPECT_FALSE(doc.command.IsControlEnabled(km::kName));
    EXPECT_EQ(doc.Text(km::kName), "");
    EXPECT_FALSE(doc.command.IsControlEnabled(km::kDensityFrom));
    EXPECT_TRUE(doc.command.IsControlEnabled(km::kDensityTo));
    EXPECT_EQ(doc.Text(km::kDensityFrom), "80") << "a single density shows twice";
    EXPECT_EQ(doc.Text(km::kDensityTo), "80");
    EXPECT_FALSE(doc.command.IsControlChecked(km::kRepeat));
    EXPECT_FALSE(doc.command.IsControlEnabled(km::kSize));
    EXPECT_EQ(doc.command.GetControlSelection(km::kSize), 0);

    // Returning to the other kind restores everything typed and checked before, size entry 3
    // included.
    doc.Select(km::kImageKind, kOtherKind);
    EXPECT_EQ(doc.Text(km::kName), "abc");
    EXPECT_EQ(doc.Text(km::kDensityFrom), "20");
    EXPECT_EQ(doc.Text(km::kDensityTo), "80");
    EXPECT_TRUE(doc.command.IsControlChecked(km::kRepeat));
    EXPECT_EQ(doc.command.GetControlSelection(km::kSize), 3);

    // The "85" typed under lines reappears under screen, so those two share a saved line count,
    // while hung shows its own "0.0".
    doc.Select(km::kExpression, kLines);
    doc.Type(km::kLineCount, "85");
    doc.Select(km::kExpression, kHung);
    EXPECT_EQ(doc.Text(km::kLineCount), "0.0");
    doc.Select(km::kExpression, kScreen);
    EXPECT_EQ(doc.Text(km::kLineCount), "85");
}

// Under smear the first density is disabled and each typed second density is copied into it; under
// shading both are enabled and the first keeps what was typed.
TEST(XKMCommandFields, SecondDensityFeedsTheFirstOnlyWhenItIsDisabled) {
    TestDocument doc;
    doc.Select(km::kImageKind, kSmear);
    doc.Type(km::kDensityTo, "40");
    EXPECT_EQ(doc.Text(km::kDensityFrom), "40");

    doc.Select(km::kImageKind, kShading);
    doc.Type(km::kDensityFrom, "10");
    doc.Type(km::kDensityTo, "70");
    EXPECT_EQ(doc.Text(km::kDensityFrom), "10");
}

TEST(XKMCommandFields, ToneNameJoinsExpressionAndImageKind) {
    struct Case {
        int expression;
        int kind;
        const char* name;
        const char* toneName;
    };
    // The expected names are compared byte for byte with the kToneName text, which is built from
    // the two list choices and, where the name field is enabled, the typed name.
    const Case cases[] = {
        {kScreen, kShading, "", "\xcd\xf8\xb5\xc4\xc5\xa8\xb5\xad\xb7\xa8"},  // 网的浓淡法
        {kNone, kImage, "abc", "abc"},
        {kLines, kImage, "", "\xcf\xdf"},                        // 线
        {kGreyScale, kShading, "", "\xc5\xa8\xb5\xad\xb7\xa8"},  // 浓淡法
        {kScreen, kSmear, "", "\xcd\xf8"},                       // 网
        {kOtherExpression, kOtherKind, "x", "x"},
        {kDither, kImage, "n", "\xa5\xc7\xa5\xa3\xa5\xb6\xb5\xc4n"},  // ディザ的n
        {kHung, kOtherKind, "abc",
         "\xb9\xd2\xcd\xf8\xb5\xc4"
         "abc"},  // 挂网的abc
    };
    for (const Case& c : cases) {
        TestDocument doc;
        doc.Select(km::kExpression, c.expression);
        doc.Select(km::kImageKind, c.kind);
        // The name is typed only where its field is enabled, so the other rows check the name
        // built from the lists alone.
        if (doc.command.IsControlEnabled(km::kName)) doc.Type(km::kName, c.name);
        EXPECT_EQ(doc.Text(km::kToneName), c.toneName) << c.expression << " " << c.kind;
    }
}

TEST(XKMCommandTexts, SizeTextResolutionAndDefaultName) {
    struct SizeCase {
        int32_t width, height, resolution;
        const char* text;
    };
    // The expectations fit rounding each side up to a tenth of a centimetre: 600 px at 300 dpi is
    // 5.08 cm, shown as 5.1, and 300 px is 2.54 cm, shown as 2.6. A zero or negative resolution
    // gives "?".
    const SizeCase sizes[] = {{600, 300, 300, "5.1x2.6cm 300dpi"},
                              {1, 1, 300, "0.1x0.1cm 300dpi"},
                              {600, 300, 0, "?"},
                              {600, 300, -4, "?"}};
    for (const SizeCase& c : sizes) {
        XString text;
        XKMCommand::MakeSizeText(c.width, c.height, c.resolution, text);
        EXPECT_STREQ(text.CStr(), c.text);
    }
    // Pixels per metre times 0.0254, to the nearest whole number: 11811 gives 299.9994 and so 300,
    // 3780 gives 96.01 and so 96, and 0 stays 0.
    EXPECT_EQ(XKMCommand::ResolutionFromPixelsPerMetre(11811), 300);
    EXPECT_EQ(XKMCommand::ResolutionFromPixelsPerMetre(3780), 96);
    EXPECT_EQ(XKMCommand::ResolutionFromPixelsPerMetre(0), 0);

    // Only the last extension is replaced, and a name without one gains .tdt.
    const char* const names[][2] = {
        {"dots.01.bmp", "dots.01.tdt"}, {"plain", "plain.tdt"}, {".bmp", ".tdt"}};
    for (const auto& name : names) {
        XString result;
        XKMCommand::MakeDefaultFileName(name[0], result);
        EXPECT_STREQ(result.CStr(), name[1]);
    }
}

// The fixture's import sets the size text and the resolution, proposes a name taken from the
// bitmap's, and shows the command's tone image in the preview, with the bitmap import title on the
// last progress display.
TEST_F(XKMCommandDocument, ImportShowsTheSizeAndProposesAName) {
    EXPECT_EQ(doc.Text(km::kSizeText), "5.1x2.6cm 300dpi");
    EXPECT_EQ(doc.command.Resolution(), 300);
    EXPECT_STREQ(doc.command.DefaultFileName().CStr(), "tone.tdt");
    auto* preview = dynamic_cast<XImagePreview*>(doc.ui->GetControl(km::kTonePreview));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Image(), &doc.command.ToneImage());
    ASSERT_FALSE(doc.ui->ProgressTitles().empty());
    EXPECT_STREQ(doc.ui->ProgressTitles().back().CStr(), kImportTitle);
}

// A refusal comes before anything changes: the window still shows the
// previous image where it was, and generation writes that image with its
// own resolution.
TEST_F(XKMCommandDocument, RefusedImportsLeaveTheDocumentAsItWas) {
    // Each file is refused at a different stage: a wrong signature, a header cut off, a width of
    // 30001 over the limit, an oversize with an unreadable depth, and pixel data shorter than the
    // header promises.
    const std::string notBitmap = folder / "notes.bmp";
    WriteWholeFile(notBitmap, {'M', 'B', 0, 0});
    const std::string broken = folder / "broken.bmp";
    WriteWholeFile(broken, {'B', 'M', 1, 2, 3});
    const std::string wide = folder / "wide.bmp";
    WriteGreyBitmap(wide, 30001, 1, 0, Stripes);
    // Too large and in a pixel format the reader does not take: the size is
    // what gets reported.
    const std::string oddWide = folder / "odd-wide.bmp";
    std::vector<uint8_t> bytes = ReadWholeFile(wide);
    bytes[28] = 7;  // bits per pixel
    WriteWholeFile(oddWide, bytes);
    const std::string cut = folder / "cut.bmp";
    WriteGreyBitmap(cut, 8, 8, 0, Stripes);
    bytes = ReadWholeFile(cut);
    bytes.resize(bytes.size() - 9);  // one row and a pixel short
    WriteWholeFile(cut, bytes);

    // The number is the expected error code; -1 marks the missing file, whose message text is not
    // fixed here.
    const std::pair<std::string, int> cases[] = {
        {notBitmap, 0}, {broken, 0}, {wide, 2}, {oddWide, 2}, {cut, 0}, {folder / "none.bmp", -1}};
    doc.Select(km::kExpression, kScreen);
    doc.Type(km::kLineCount, "60");
    auto* preview = dynamic_cast<XImagePreview*>(doc.ui->GetControl(km::kTonePreview));
    ASSERT_NE(preview, nullptr);
    // The preview is zoomed and scrolled away from its defaults, so a refused import that reset
    // the view would show up.
    preview->SetViewSize(100, 80);
    preview->ZoomCentred(0x8000);  // 200 %
    preview->SetScroll(300, 200);
    const int32_t scrollX = preview->ScrollX(), scrollY = preview->ScrollY();
    ASSERT_GT(scrollX, 0);
    // The file generated now, 60 lines at 300 dpi, is the reference that every refused import must
    // reproduce byte for byte.
    const Items before = Generate();
    const std::vector<uint8_t> pixels = ReadWholeFile(folder / "out.tdt");
    // Generating made the name just used the proposed one, so a refused import must not replace it
    // with its own file's name.
    ASSERT_STREQ(doc.command.DefaultFileName().CStr(), "out.tdt");
    for (const auto& c : cases) {
        doc.ui->ClearMessages();
        doc.Run(km::kImportTone, c.first);
        if (c.second >= 0) {
            EXPECT_EQ(doc.LastMessage(), Message(c.second)) << c.first;
        } else {
            EXPECT_NE(doc.LastMessage(), "") << "a file that cannot be opened is reported";
        }
        EXPECT_EQ(doc.Text(km::kSizeText), "5.1x2.6cm 300dpi") << c.first;
        EXPECT_EQ(doc.command.Resolution(), 300);
        EXPECT_EQ(preview->Image(), &doc.command.ToneImage()) << c.first;
        EXPECT_EQ(preview->ImageWidth(), 600);
        EXPECT_EQ(preview->Step(), 0x8000);
        EXPECT_EQ(preview->ScrollX(), scrollX);
        EXPECT_EQ(preview->ScrollY(), scrollY);
        EXPECT_STREQ(doc.command.DefaultFileName().CStr(), "out.tdt");
        ASSERT_TRUE(doc.Validate());
        doc.ui->ClearMessages();
        const Items after = Generate();
        EXPECT_EQ(after.integers, before.integers) << "A's pitch, from A's resolution";
        // 300 dpi over 60 lines is 5, stored as 5 << 16 = 327680.
        EXPECT_EQ(after.integers.at(125), 327680);
        EXPECT_EQ(ReadWholeFile(folder / "out.tdt"), pixels) << c.first;
    }
}

// A read that ends after the pixels began to arrive leaves no image, and the
// window shows none either; the thumbnail likewise.
TEST_F(XKMCommandDocument, ACancelledReadLeavesNoImageAndTheWindowAgrees) {
    // A thumbnail is put in place first, so the test can see both images go.
    WriteGreyBitmap(folder / "thumb.bmp", 16, 40, 0, Stripes);
    doc.Run(km::kImportThumbnail, folder / "thumb.bmp");
    const std::string other = folder / "other.bmp";
    WriteGreyBitmap(other, 40, 40, k300Dpi, Stripes);
    // Every progress from here on cancels at its eleventh Poll, in both reads.
    doc.ui->SetProgressMaker([](const XString& title, uint8_t, bool) -> XProgress* {
        return new CancellingProgress(title, 10);
    });
    auto* tonePreview = dynamic_cast<XImagePreview*>(doc.ui->GetControl(km::kTonePreview));
    auto* thumbnailPreview =
        dynamic_cast<XImagePreview*>(doc.ui->GetControl(km::kThumbnailPreview));
    doc.ui->ClearMessages();
    // Both reads are cancelled partway, and each drops the image held before, unlike the refusals
    // in the test above.
    doc.Run(km::kImportThumbnail, other);
    doc.Run(km::kImportTone, other);
    EXPECT_TRUE(doc.ui->Messages().empty()) << "a cancellation is silent";
    EXPECT_FALSE(doc.command.ToneImage().HasPixels());
    EXPECT_FALSE(doc.command.Thumbnail().HasPixels());
    EXPECT_EQ(tonePreview->Image(), nullptr);
    EXPECT_EQ(tonePreview->ImageWidth(), 0);
    EXPECT_EQ(thumbnailPreview->Image(), nullptr);
    EXPECT_EQ(doc.Text(km::kSizeText), "");
    EXPECT_EQ(doc.command.Resolution(), 0);
    // The proposed name stays the one from the fixture's import, not one taken from other.bmp.
    EXPECT_STREQ(doc.command.DefaultFileName().CStr(), "tone.tdt");

    EXPECT_FALSE(doc.Validate());
    EXPECT_EQ(doc.LastMessage(), Message(4));
    EXPECT_EQ(Message(4),
              "\xcd\xf8\xd6\xbd\xca\xb9\xd3\xc3\xc3\xbb\xd3\xd0\xcd\xbc\xcf\xf1\xc9\xe8\xd6\xc3"
              "\xa1\xa3");  // 网纸使用没有图像设置。
}

// A thumbnail refused before reading stays shown and is written.
TEST_F(XKMCommandDocument, ARefusedThumbnailKeepsThePreviousOne) {
    // Both refusals happen before reading: a wrong signature gives error 0 and a width of 49 gives
    // error 3. The 16 x 40 thumbnail stays, and so does the file generated with it.
    WriteGreyBitmap(folder / "thumb.bmp", 16, 40, 0, Stripes);
    doc.Run(km::kImportThumbnail, folder / "thumb.bmp");
    Generate();
    const std::vector<uint8_t> before = ReadWholeFile(folder / "out.tdt");
    const std::string notBitmap = folder / "notes.bmp";
    WriteWholeFile(notBitmap, {'M', 'B', 0, 0});
    const std::string big = folder / "big.bmp";
    WriteGreyBitmap(big, 49, 48, 0, Stripes);
    const std::pair<std::string, int> cases[] = {{notBitmap, 0}, {big, 3}};
    auto* preview = dynamic_cast<XImagePreview*>(doc.ui->GetControl(km::kThumbnailPreview));
    for (const auto& c : cases) {
        doc.ui->ClearMessages();
        doc.Run(km::kImportThumbnail, c.first);
        EXPECT_EQ(doc.LastMessage(), Message(c.second)) << c.first;
        EXPECT_EQ(preview->Image(), &doc.command.Thumbnail()) << c.first;
        EXPECT_EQ(preview->ImageWidth(), 16);
        doc.ui->ClearMessages();
        Generate();
        EXPECT_EQ(ReadWholeFile(folder / "out.tdt"), before) << c.first;
    }
}

// 48 pixels on each side fits, while 49 on either side is refused with error 3, whatever the other
// side is.
TEST(XKMCommandImport, ThumbnailLimitIs48Pixels) {
    TempFolder folder;
    TestDocument doc;
    const std::string fits = folder / "fits.bmp";
    WriteGreyBitmap(fits, 48, 48, 0, Stripes);
    doc.Run(km::kImportThumbnail, fits);
    EXPECT_EQ(doc.LastMessage(), "");
    EXPECT_EQ(doc.command.Thumbnail().Width(), 48);

    const std::pair<int32_t, int32_t> tooLarge[] = {{49, 48}, {49, 1}, {1, 49}};
    for (const auto& size : tooLarge) {
        const std::string path = folder / "big.bmp";
        WriteGreyBitmap(path, size.first, size.second, 0, Stripes);
        doc.ui->ClearMessages();
        doc.Run(km::kImportThumbnail, path);
        EXPECT_EQ(doc.LastMessage(), Message(3));
        auto* preview = dynamic_cast<XImagePreview*>(doc.ui->GetControl(km::kThumbnailPreview));
        EXPECT_EQ(preview->Image(), &doc.command.Thumbnail()) << "the 48 x 48 one stays shown";
        EXPECT_EQ(doc.command.Thumbnail().Width(), 48);
    }
}

// With the default settings five items are written, and items 126 and 127 hold the image's 600 and
// 300 shifted left by 16.
TEST_F(XKMCommandDocument, ItemsFollowTheSettings) {
    Items items = Generate();
    EXPECT_EQ(items.order, (std::vector<uint32_t>{111, 121, 124, 126, 127}));
    EXPECT_EQ(items.integers[121], 1);
    EXPECT_EQ(items.integers[124], 1);
    EXPECT_EQ(items.integers[126], 600 << 16);
    EXPECT_EQ(items.integers[127], 300 << 16);

    // Grey scale with size entry 1 writes 2 into item 121 and leaves out items 123 and 127.
    doc.Select(km::kExpression, kGreyScale);
    doc.Select(km::kSize, 1);
    items = Generate();
    EXPECT_EQ(items.integers[121], 2);
    EXPECT_EQ(items.integers.count(123), 0u);
    EXPECT_EQ(items.integers.count(127), 0u);

    // With every field filled, eleven items are written in a fixed order that is not sorted by id.
    doc.Select(km::kExpression, kOtherExpression);
    doc.Select(km::kImageKind, kOtherKind);
    doc.Type(km::kLineCount, "60");
    doc.Type(km::kName, "dots");
    doc.Type(km::kFileInfo, "info");
    doc.Type(km::kDensityFrom, "50");
    doc.Type(km::kDensityTo, "33");
    doc.command.SetControlChecked(km::kRepeat, true);
    doc.Select(km::kSize, 2);
    ASSERT_TRUE(doc.Validate());
    items = Generate();
    EXPECT_EQ(items.order,
              (std::vector<uint32_t>{111, 113, 123, 121, 125, 124, 122, 128, 129, 130, 127}));
    EXPECT_EQ(items.integers[123], -1);
    EXPECT_EQ(items.integers[121], 1);
    // At 300 dpi and 60 lines the pitch is 5 << 16. Densities 50 and 33 become 0.5 and 0.33 of
    // 65536: 32768, and 21626.88 truncated to 21626.
    EXPECT_EQ(items.integers[125], 327680);
    EXPECT_EQ(items.integers[128], 32768);
    EXPECT_EQ(items.integers[129], 21626);
    EXPECT_EQ(items.integers[130], 1);
    EXPECT_EQ(items.texts[122], "dots");
    EXPECT_EQ(items.texts[113], "info");

    // Clearing repeat drops item 130, and an empty name drops the text item 122.
    doc.command.SetControlChecked(km::kRepeat, false);
    doc.Type(km::kLineCount, "0.5");
    doc.Type(km::kName, "");
    items = Generate();
    EXPECT_EQ(items.integers.count(130), 0u);
    EXPECT_EQ(items.integers.count(125), 0u) << "a line count below 1.0 gives no pitch";
    EXPECT_EQ(items.texts.count(122), 0u);

    // Smear writes its single density of 40 into both density items: 0.4 × 65536 = 26214.4,
    // truncated to 26214.
    doc.Select(km::kImageKind, kSmear);
    doc.Type(km::kDensityTo, "40");
    items = Generate();
    EXPECT_EQ(items.integers[128], 26214);
    EXPECT_EQ(items.integers[129], 26214);
    EXPECT_EQ(items.integers.count(122), 0u);
    EXPECT_EQ(items.integers[124], 2);
}

// 300 dpi over the line count, rounded to single precision, times 65536 and
// truncated: 2.7 would give 7281777 without the rounding to single precision,
// 3.1 would give 6342194 rounded instead of truncated.
TEST_F(XKMCommandDocument, PitchIsTheSinglePrecisionQuotientTruncated) {
    struct Case {
        const char* lineCount;
        int32_t pitch;
    };
    // 1.0 gives exactly 300 × 65536 = 19660800, and 1000.0 gives 0.3 × 65536 = 19660.8, truncated
    // to 19660.
    const Case cases[] = {
        {"1.0", 19660800}, {"2.7", 7281778}, {"3.1", 6342193}, {"7.0", 2808685}, {"1000.0", 19660}};
    doc.Select(km::kExpression, kScreen);
    for (const Case& c : cases) {
        doc.Type(km::kLineCount, c.lineCount);
        Items items = Generate();
        ASSERT_EQ(items.integers.count(125), 1u) << c.lineCount;
        EXPECT_EQ(items.integers[125], c.pitch) << c.lineCount;
    }
}

// The typed line count is normalised from its nearest float, not from the
// double: 60.15 is 60.1500015f and becomes 60.2, whose pitch at 300 dpi is
// 326591 (00 04 FB BF) where 60.1 would give 327134.
TEST_F(XKMCommandDocument, LineCountIsNormalisedInSinglePrecision) {
    struct Case {
        const char* typed;
        const char* normalised;
        std::vector<uint8_t> pitch;  // item 125 as stored; empty: not written
    };
    // The stored bytes are big-endian: 00 05 00 00 is 5 << 16 for 60 lines. 0.45 rounds down to
    // 0.4, below 1.0, so no pitch item is written.
    const Case cases[] = {
        {"60.15", "60.2", {0x00, 0x04, 0xFB, 0xBF}}, {"2.15", "2.2", {0x00, 0x88, 0x5D, 0x17}},
        {"1.45", "1.5", {0x00, 0xC8, 0x00, 0x00}},   {"0.45", "0.4", {}},
        {"60", "60.0", {0x00, 0x05, 0x00, 0x00}},
    };
    doc.Select(km::kExpression, kScreen);
    const std::string out = folder / "out.tdt";
    for (const Case& c : cases) {
        doc.Type(km::kLineCount, c.typed);
        ASSERT_TRUE(doc.Validate()) << c.typed;
        EXPECT_EQ(doc.Text(km::kLineCount), c.normalised) << c.typed;
        doc.Run(km::kGenerate, out);
        std::unique_ptr<XFile> file(NewFile(out));
        const XToneDataReader reader(*file, false);
        // The payload is cut from the raw file at the reader's offset, so the test compares the
        // bytes as stored.
        const XToneItem* pitch = reader.Find(km::kItemPitch);
        std::vector<uint8_t> stored;
        if (pitch) {
            const std::vector<uint8_t> bytes = ReadWholeFile(out);
            stored.assign(bytes.begin() + pitch->payloadOffset,
                          bytes.begin() + pitch->payloadOffset + pitch->payloadSize);
        }
        EXPECT_EQ(stored, c.pitch) << c.typed;
    }
}

// Records what the generation reported: the total it began with and the rows
// it stepped through while this progress was current.
class RecordingProgress : public XProgress {
  public:
    // The two pointers must outlive the progress; the test keeps them as locals that last through
    // Generate.
    RecordingProgress(const XString& title, int32_t* total, int32_t* steps)
        : XProgress(title, kNever, true), total(total), steps(steps) {}
    // Records the count, then hands on to the base class so the display still begins as usual.
    void Begin(int32_t count) override {
        *total = count;
        XProgress::Begin(count);
    }
    bool Step() override {
        ++*steps;
        return XProgress::Step();
    }

  private:
    int32_t* total;
    int32_t* steps;
};

// Item 112 appears once a thumbnail is imported and 113 once file info is typed. The progress sees
// 300 begun and 300 steps, one per tone image row, so writing the thumbnail adds no step.
TEST_F(XKMCommandDocument, TheThumbnailFollowsTheToneImageOutsideTheProgress) {
    WriteGreyBitmap(folder / "thumb.bmp", 16, 40, 0, Stripes);
    doc.Run(km::kImportThumbnail, folder / "thumb.bmp");
    doc.Type(km::kFileInfo, "info");
    int32_t total = -1, steps = 0;
    doc.ui->SetProgressMaker([&](const XString& title, uint8_t, bool) -> XProgress* {
        return new RecordingProgress(title, &total, &steps);
    });
    const Items items = Generate();
    EXPECT_EQ(items.order, (std::vector<uint32_t>{111, 112, 113, 121, 124, 126, 127}));
    EXPECT_EQ(total, 300) << "begun with the tone image's height";
    EXPECT_EQ(steps, 300) << "one step per tone image row, none for the thumbnail";
}

// A bitmap with 0 pixels per metre gives resolution 0 and the size text "?", and still writes a
// pitch item, with value 0.
TEST(XKMCommandGenerate, NoResolutionGivesAZeroPitch) {
    TempFolder folder;
    TestDocument doc;
    const std::string tone = folder / "flat.bmp";
    WriteGreyBitmap(tone, 4, 4, 0, Stripes);
    doc.Run(km::kImportTone, tone);
    EXPECT_EQ(doc.Text(km::kSizeText), "?");
    doc.Select(km::kExpression, kScreen);
    const std::string out = folder / "flat.tdt";
    doc.Run(km::kGenerate, out);
    Items items = ReadItems(out);
    ASSERT_EQ(items.integers.count(125), 1u);
    EXPECT_EQ(items.integers[125], 0);
}

// a.tdt is written once so there is an old file to keep, and the folder's names are recorded
// alongside it.
TEST_F(XKMCommandDocument, AFailedGenerationLeavesTheOldFileAndNoTemporary) {
    const std::string out = folder / "a.tdt";
    Generate();
    doc.Run(km::kGenerate, out);
    const std::vector<uint8_t> before = ReadWholeFile(out);
    const std::vector<std::string> names = ListNames(folder.Path());

    // Every generation from here on cancels at its 51st Poll.
    doc.ui->SetProgressMaker([](const XString& title, uint8_t, bool) -> XProgress* {
        return new CancellingProgress(title, 50);
    });
    doc.Select(km::kExpression, kScreen);
    doc.ui->ClearMessages();
    // The cancelled write must leave a.tdt as it was and add no name to the folder, so no
    // temporary file is left.
    doc.Run(km::kGenerate, out);
    EXPECT_TRUE(doc.ui->Messages().empty()) << "a cancellation is silent";
    EXPECT_EQ(ReadWholeFile(out), before);
    EXPECT_EQ(ListNames(folder.Path()), names);

    const std::string fresh = folder / "fresh.tdt";
    // A cancelled write to a new path creates nothing, and afterwards no progress display is
    // current.
    doc.Run(km::kGenerate, fresh);
    EXPECT_FALSE(FileExists(fresh));
    EXPECT_EQ(ListNames(folder.Path()), names);
    EXPECT_EQ(XProgress::Current(), nullptr) << "every progress display was closed";
}

// Exactly one progress display is opened per generation, and it carries the export title.
TEST_F(XKMCommandDocument, GenerationProposesTheNameJustUsedAndRepeatsExactly) {
    const std::string out = folder / "a.tdt";
    doc.ui->SetProgressMaker([](const XString& title, uint8_t mode, bool cancellable) {
        return new XProgress(title, mode, cancellable);
    });
    const size_t before = doc.ui->ProgressTitles().size();
    doc.Run(km::kGenerate, out);
    ASSERT_EQ(doc.ui->ProgressTitles().size(), before + 1);
    EXPECT_STREQ(doc.ui->ProgressTitles().back().CStr(), kExportTitle);
    const std::vector<uint8_t> first = ReadWholeFile(out);

    // Importing another bitmap proposes its name. Re-importing the fixture's bitmap and generating
    // to a.tdt then proposes a.tdt and writes the same bytes as the first run.
    WriteGreyBitmap(folder / "other.bmp", 8, 8, k300Dpi, Stripes);
    doc.Run(km::kImportTone, folder / "other.bmp");
    XString name;
    doc.command.Command(km::kDefaultFileName, &name);
    EXPECT_STREQ(name.CStr(), "other.tdt");
    doc.Run(km::kImportTone, tone);
    doc.Run(km::kGenerate, out);
    doc.command.Command(km::kDefaultFileName, &name);
    EXPECT_STREQ(name.CStr(), "a.tdt");
    EXPECT_EQ(ReadWholeFile(out), first) << "the same document gives the same bytes";
}

// PNG files go through the same import as bitmaps: the same pixels and
// resolution give the same tone data file, tone image and thumbnail alike.
TEST(XKMCommandPng, APngAndTheSameBitmapGiveTheSameToneDataFile) {
    // The same tile, as PNG and as bitmap, is imported both as tone image and as thumbnail; both
    // read 72 dpi, and the generated files must match.
    TempFolder folder;
    std::vector<uint8_t> written[2];
    const char* const formats[] = {"png", "bmp"};
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(formats[i]);
        const std::string source =
            SourcePath(std::string("tests/data/png/import/tile.") + formats[i]);
        const std::string copy = folder / (std::string("tile.") + formats[i]);
        WriteWholeFile(copy, ReadWholeFile(source));
        TestDocument doc;
        doc.ui->SetProgressMaker([](const XString& title, uint8_t mode, bool cancellable) {
            return new XProgress(title, mode, cancellable);
        });
        doc.Run(km::kImportTone, copy);
        doc.Run(km::kImportThumbnail, copy);
        ASSERT_EQ(doc.LastMessage(), "");
        EXPECT_EQ(doc.command.Resolution(), 72);
        EXPECT_STREQ(doc.command.DefaultFileName().CStr(), "tile.tdt");
        ASSERT_FALSE(doc.ui->ProgressTitles().empty());
        // The first progress title tells which reader ran: the image import title for PNG, the
        // bitmap import title for BMP.
        EXPECT_STREQ(doc.ui->ProgressTitles().front().CStr(),
                     i == 0 ? kImageImportTitle : kImportTitle);
        doc.Run(km::kGenerate, folder / (std::string("tile-") + formats[i] + ".tdt"));
        ASSERT_EQ(doc.LastMessage(), "");
        written[i] = ReadWholeFile(folder / (std::string("tile-") + formats[i] + ".tdt"));
    }
    EXPECT_GT(written[0].size(), 8u);
    EXPECT_EQ(written[0], written[1]);
}

// Refused PNG files leave the previous tone image and thumbnail in place
// and in the window: damage anywhere in the file, or a size over the limit
// read from the header.
TEST_F(XKMCommandDocument, RefusedPngFilesLeaveTheDocumentAsItWas) {
    // A 48 x 48 thumbnail joins the fixture's tone image, and the file generated from both is the
    // reference for every refused case.
    const std::string png = SourcePath("tests/data/png/");
    doc.Run(km::kImportThumbnail, png + "valid/thumbnail-48x48.png");
    ASSERT_EQ(doc.LastMessage(), "");
    // The comma operator runs Generate first and keeps only the bytes read after it.
    const std::vector<uint8_t> before = (Generate(), ReadWholeFile(folder / "out.tdt"));
    struct Case {
        std::string name;
        int32_t command;
        int message;
        XError::Reason why;
    };
    // Each row gives the command, the expected error code and the reason the message carries. The
    // 30000 x 1 file is refused only as a thumbnail, with code 3, and the 30001-wide one as a tone
    // image, with code 2.
    const Case cases[] = {
        {"malformed/idat-bad-crc.png", km::kImportTone, 0, XError::kDamagedPng},
        {"malformed/cut-in-idat.png", km::kImportTone, 0, XError::kDamagedPng},
        {"malformed/rows-missing.png", km::kImportTone, 0, XError::kDamagedPng},
        {"malformed/text-bad-crc.png", km::kImportTone, 0, XError::kDamagedPng},
        {"malformed/bomb.png", km::kImportTone, 0, XError::kDamagedPng},
        {"malformed/empty.png", km::kImportThumbnail, 0, XError::kNotImage},
        {"malformed/large-header-small-data.png", km::kImportTone, 0, XError::kDamagedPng},
        {"import/wide-30001x1.png", km::kImportTone, 2, XError::kTooLarge},
        {"valid/thumbnail-49x48.png", km::kImportThumbnail, 3, XError::kTooLarge},
        {"valid/grey8-30000x1.png", km::kImportThumbnail, 3, XError::kTooLarge},
    };
    auto* tonePreview = dynamic_cast<XImagePreview*>(doc.ui->GetControl(km::kTonePreview));
    auto* thumbnailPreview =
        dynamic_cast<XImagePreview*>(doc.ui->GetControl(km::kThumbnailPreview));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.ui->ClearMessages();
        doc.Run(c.command, png + c.name);
        EXPECT_EQ(doc.LastMessage(), Message(c.message));
        ASSERT_EQ(doc.ui->Messages().size(), 1u);
        EXPECT_EQ(doc.ui->Messages()[0].why, c.why);
        EXPECT_EQ(tonePreview->Image(), &doc.command.ToneImage());
        EXPECT_EQ(thumbnailPreview->Image(), &doc.command.Thumbnail());
        EXPECT_EQ(doc.Text(km::kSizeText), "5.1x2.6cm 300dpi");
        doc.ui->ClearMessages();
        Generate();
        EXPECT_EQ(ReadWholeFile(folder / "out.tdt"), before);
    }
    // The widest tone image a PNG may hold is taken.
    doc.Run(km::kImportTone, png + "valid/grey8-30000x1.png");
    EXPECT_EQ(doc.LastMessage(), "");
    EXPECT_EQ(doc.command.ToneImage().Width(), 30000);
}

// Both PNG reads, the interlaced one included, cancel at their eleventh Poll and leave neither
// image nor size text.
TEST_F(XKMCommandDocument, ACancelledPngReadLeavesNoImage) {
    doc.ui->SetProgressMaker([](const XString& title, uint8_t, bool) -> XProgress* {
        return new CancellingProgress(title, 10);
    });
    const std::string png = SourcePath("tests/data/png/valid/");
    doc.Run(km::kImportThumbnail, png + "thumbnail-48x48.png");
    doc.Run(km::kImportTone, png + "grey1-37x19-interlaced.png");
    EXPECT_TRUE(doc.ui->Messages().empty()) << "a cancellation is silent";
    EXPECT_FALSE(doc.command.ToneImage().HasPixels());
    EXPECT_FALSE(doc.command.Thumbnail().HasPixels());
    EXPECT_EQ(doc.Text(km::kSizeText), "");
}

}  // namespace
