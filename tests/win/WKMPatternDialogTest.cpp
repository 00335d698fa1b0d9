// The tone pattern dialog driven in the test's own process: a helper thread
// works its controls as a user would while the dialog runs modally.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogDriver.h"
#include "ProgramTestSupport.h"
#include "WinTestSupport.h"
#include "app/XKMPatternForm.h"
#include "app/win/WKMPatternDialog.h"
#include "imaging/win/WImagePreview.h"
#include "pattern/XPatternGenerator.h"

namespace {

// Short name for the form that supplies the control ids and ReportLine.
typedef XKMPatternForm Form;

const char kTitle[] = "\xC9\xFA\xB3\xC9\xCD\xF8\xD6\xBD\xCD\xBC\xCF\xF1";  // 生成网纸图像
const char kErrorTitle[] = "\xB4\xED\xCE\xF3";                             // 错误

// What the user does with a list or a check box: change it, and the control
// tells the dialog.
void Pick(HWND dialog, int id, int index) {
    HWND list = GetDlgItem(dialog, id);
    // CB_SETCURSEL raises no CBN_SELCHANGE of its own, so the notification a user's pick would
    // raise is sent by hand.
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void Tick(HWND dialog, int id, bool checked) {
    HWND box = GetDlgItem(dialog, id);
    // BM_SETCHECK likewise raises no BN_CLICKED, so that notification is sent after the check
    // changes.
    SendMessageA(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(box));
}

// Typing into an edit sends its own change notification.
void Type(HWND dialog, int id, const char* text) {
    SetWindowTextA(GetDlgItem(dialog, id), text);
}

// Posted, not sent, so the helper thread does not wait inside the dialog's handler; after OK on a
// bad value it must stay free to find and close the error box.
void Press(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Reads every entry in order into a 64-byte buffer.
std::vector<std::string> Items(HWND list) {
    std::vector<std::string> items;
    const auto count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[64] = "";
        SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

bool Enabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != 0;
}

// The logical font of the handle the window reports through WM_GETFONT.
LOGFONTA FontOf(HWND window) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), sizeof(font),
               &font);
    return font;
}

// Handles nothing, so the dialog it serves can be created only to read its font.
INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

TEST(PatternDialogTest, FieldsFollowTheKindAndThePreviewShowsTheTile) {
    EnsureFramework();
    XKMPatternFields values;
    WKMPatternDialog dialog(values);
    std::vector<std::string> kinds, shapes, lineShapes, matrices, directions;
    std::vector<std::vector<bool>> enabled;
    std::vector<bool> gradationFields;
    std::string report;
    XPatternReport expected;
    XPatternRequest defaults;
    XPatternGenerator::Plan(defaults, expected);
    int32_t tileWidth = 0, largeWidth = 0, largeStep = 0, largeView = 0;
    bool tiled = false;
    LOGFONTA font{};
    // Runs on the driver's thread while Ask runs the dialog modally, records what it sees into the
    // captured locals, and ends with Cancel.
    DialogDriver driver(kTitle, [&](HWND d) {
        font = FontOf(d);
        kinds = Items(GetDlgItem(d, Form::kKind));
        shapes = Items(GetDlgItem(d, Form::kShape));
        lineShapes = Items(GetDlgItem(d, Form::kLineShape));
        matrices = Items(GetDlgItem(d, Form::kMatrix));
        directions = Items(GetDlgItem(d, Form::kDirection));
        report = WindowText(GetDlgItem(d, Form::kReport));
        // The tile of the values shown, at full size while it fits.
        SendMessageA(d, WM_TIMER, WKMPatternDialog::kPreviewTimer, 0);
        tileWidth = dialog.Tile().bounds.Width();
        for (int kind = 0; kind < Form::kKindCount; ++kind) {
            Pick(d, Form::kKind, kind);
            // Per kind, in list order: lines, angle, shape, seed, line shape, dot, grain, matrix.
            enabled.push_back({Enabled(d, Form::kLines), Enabled(d, Form::kAngle),
                               Enabled(d, Form::kShape), Enabled(d, Form::kSeed),
                               Enabled(d, Form::kLineShape), Enabled(d, Form::kDot),
                               Enabled(d, Form::kGrain), Enabled(d, Form::kMatrix)});
        }
        // Density to, direction, length and repeat are read with gradation off, then on.
        for (bool on : {false, true}) {
            Tick(d, Form::kGradation, on);
            for (int id : {Form::kDensityTo, Form::kDirection, Form::kLength, Form::kRepeat}) {
                gradationFields.push_back(Enabled(d, id));
            }
        }
        tiled = dialog.Preview()->IsTiled();
        // A large tile is shown reduced, three periods of it where they fit.
        Pick(d, Form::kKind, 0);
        Tick(d, Form::kGradation, true);
        // A length of 2000 with gradation makes a tile too large to show at full size.
        Type(d, Form::kLength, "2000");
        // Sending the preview timer's message builds the tile now, without waiting for the timer
        // to fire.
        SendMessageA(d, WM_TIMER, WKMPatternDialog::kPreviewTimer, 0);
        largeWidth = dialog.Tile().bounds.Width();
        largeStep = dialog.Preview()->Step();
        largeView = dialog.Preview()->ViewWidth();
        Press(d, IDCANCEL);
    });
    XPatternRequest request;
    // Cancel makes Ask return false.
    EXPECT_FALSE(dialog.Ask(nullptr, request));
    ASSERT_TRUE(driver.Found());
    EXPECT_FALSE(driver.Forced());

    // The same font as the progress dialog.
    HWND progress =
        CreateDialogParamA(WWindow::GetInstance(), MAKEINTRESOURCEA(129), nullptr, Quiet, 0);
    ASSERT_NE(progress, nullptr);
    // The dialog was created with no parent and a procedure that handles nothing, only so its font
    // can be read.
    const LOGFONTA expectedFont = FontOf(progress);
    DestroyWindow(progress);
    EXPECT_STREQ(font.lfFaceName, expectedFont.lfFaceName);
    EXPECT_EQ(font.lfHeight, expectedFont.lfHeight);

    EXPECT_EQ(kinds, (std::vector<std::string>{"\xCD\xF8", "\xCF\xDF", "\xC9\xB0\xC4\xBF",
                                               "\xA5\xC7\xA5\xA3\xA5\xB6", "\xB5\xE3\xC3\xE8",
                                               "\xBD\xBB\xB2\xE6\xCF\xDF" /* 交叉线 */}));
    // 圆, 方, 椭圆, 方圆, 菱形
    EXPECT_EQ(shapes, (std::vector<std::string>{"\xD4\xB2", "\xB7\xBD", "\xCD\xD6\xD4\xB2",
                                                "\xB7\xBD\xD4\xB2", "\xC1\xE2\xD0\xCE"}));
    // 直线, 波浪, 锯齿
    EXPECT_EQ(lineShapes, (std::vector<std::string>{"\xD6\xB1\xCF\xDF", "\xB2\xA8\xC0\xCB",
                                                    "\xBE\xE2\xB3\xDD"}));
    EXPECT_EQ(matrices, (std::vector<std::string>{"4x4", "8x8", "16x16",
                                                  "\xC0\xB6\xD4\xEB\xC9\xF9" /* 蓝噪声 */}));
    EXPECT_EQ(directions, (std::vector<std::string>{"\xBA\xE1", "\xD7\xDD"}));  // 横, 纵
    XString line;
    // The first report is the line for the default request and its plan.
    Form::ReportLine(defaults, expected, line);
    EXPECT_EQ(report, line.CStr());
    EXPECT_EQ(tileWidth, expected.width);
    // Lines, angle, shape, seed, line shape, dot, grain, matrix for 网, 线,
    // 砂目, ディザ, 点描, 交叉线.
    const std::vector<std::vector<bool>> perKind = {
        {true, true, true, false, false, false, false, false},
        {true, true, false, false, true, false, false, false},
        {true, false, false, true, false, false, true, false},
        {false, false, false, false, false, false, false, true},
        {false, false, false, true, false, true, false, false},
        {true, true, false, false, false, false, false, false}};
    EXPECT_EQ(enabled, perKind);
    // The four gradation fields are disabled while gradation is off and all enabled once it is on.
    EXPECT_EQ(gradationFields,
              (std::vector<bool>{false, false, false, false, true, true, true, true}));
    EXPECT_GT(largeStep, XPreview::kFullSize) << largeWidth << " " << largeView;
    // Three periods, unless even the smallest scale cannot show them.
    EXPECT_TRUE(XPreview::ScaledSize(3 * largeWidth, largeStep) <= largeView ||
                largeStep == XPreview::kZoomSteps[0])
        << largeStep;
    EXPECT_TRUE(tiled);
    // Cancel keeps the values the dialog started from.
    EXPECT_TRUE(values == XKMPatternFields());
}

TEST(PatternDialogTest, ABadValueIsRefusedByNameAndSelected) {
    EnsureFramework();
    XKMPatternFields values;
    WKMPatternDialog dialog(values);
    std::string caption, text;
    HWND focus = nullptr, lines = nullptr;
    DWORD selection = 0;
    bool stillOpen = false;
    DialogDriver driver(kTitle, [&](HWND d) {
        lines = GetDlgItem(d, Form::kLines);
        // A letter O in place of a zero makes the lines field invalid.
        Type(d, Form::kLines, "6O");
        Press(d, IDOK);
        HWND box = nullptr;
        // Polls up to 250 times 20 ms, five seconds, for a standard dialog class window with the
        // error caption.
        for (int i = 0; i < 250 && !box; ++i) {
            box = FindWindowA("#32770", kErrorTitle);
            if (!box) Sleep(20);
        }
        if (!box) return;
        caption = WindowText(box);
        // 0xFFFF is the id a message box gives its text.
        text = WindowText(GetDlgItem(box, 0xFFFF));
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        // Waits for the box to go before focus is read, since closing it hands focus back to the
        // dialog.
        for (int i = 0; i < 250 && IsWindow(box); ++i) Sleep(20);
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        // Focus belongs to the dialog's thread, so it is read through that thread's GUI info
        // rather than with GetFocus on this one.
        GetGUIThreadInfo(GetWindowThreadProcessId(d, nullptr), &info);
        focus = info.hwndFocus;
        // EM_GETSEL packs the start in the low word and the end in the high word.
        selection = static_cast<DWORD>(SendMessageA(lines, EM_GETSEL, 0, 0));
        stillOpen = IsWindow(d) != 0;
        Press(d, IDCANCEL);
    });
    XPatternRequest request;
    EXPECT_FALSE(dialog.Ask(nullptr, request));
    EXPECT_EQ(caption, kErrorTitle);
    EXPECT_EQ(text, "\xC7\xEB\xCA\xE4\xC8\xEB\xD5\xFD\xC8\xB7\xB5\xC4\xCF\xDF\xCA\xFD\xA1\xA3");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(focus, lines);
    EXPECT_EQ(LOWORD(selection), 0);
    EXPECT_EQ(HIWORD(selection), 2);  // all of "6O"
    EXPECT_FALSE(driver.Forced());
}

TEST(PatternDialogTest, OkHandsBackTheRequestAndKeepsTheValues) {
    EnsureFramework();
    XKMPatternFields values;
    values.kind = 1;  // 线, as a last run left it
    values.lines = "30";
    WKMPatternDialog dialog(values);
    std::string shownLines;
    DialogDriver driver(kTitle, [&](HWND d) {
        shownLines = WindowText(GetDlgItem(d, Form::kLines));
        Type(d, Form::kAngle, "15");
        Tick(d, Form::kGradation, true);
        Type(d, Form::kDensityTo, "80");
        Pick(d, Form::kDirection, 1);
        Press(d, IDOK);
    });
    XPatternRequest request;
    ASSERT_TRUE(dialog.Ask(nullptr, request));
    EXPECT_EQ(shownLines, "30");
    EXPECT_EQ(request.kind, XPatternRequest::kLines);
    EXPECT_EQ(request.lines, 30.0);
    EXPECT_EQ(request.angle, 15.0);
    // Density from was never touched, so it keeps its starting value of 50.
    EXPECT_EQ(request.densityFrom, 50);
    EXPECT_EQ(request.densityTo, 80);
    // Direction item 1 becomes a vertical gradient.
    EXPECT_EQ(request.gradient, XPatternRequest::kVertical);
    // On OK, Ask writes the shown fields back into values as typed text and choices.
    EXPECT_STREQ(values.angle.CStr(), "15");
    EXPECT_TRUE(values.gradation);
    EXPECT_EQ(values.direction, 1);
}

TEST(PatternDialogTest, EscapeCancels) {
    EnsureFramework();
    XKMPatternFields values;
    WKMPatternDialog dialog(values);
    DialogDriver driver(kTitle, [&](HWND d) {
        Type(d, Form::kLines, "75");
        HWND field = GetDlgItem(d, Form::kLines);
        // Escape is posted to the edit as a user's key press would arrive there; the dialog must
        // close as cancelled.
        PostMessageA(field, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageA(field, WM_KEYUP, VK_ESCAPE, 0);
    });
    XPatternRequest request;
    EXPECT_FALSE(dialog.Ask(nullptr, request));
    EXPECT_FALSE(driver.Forced());
    // The typed 75 is dropped along with the cancel.
    EXPECT_TRUE(values == XKMPatternFields());
}

}  // namespace
