/*
 * Drives the program's main window through the Win32 message layer and checks what it shows. Each
 * test gets a fresh window from the MainWindowTest fixture, created after the preferences file is
 * deleted, so every test starts from the window's defaults. Tests act as a user or the shell
 * would: they send WM_COMMAND notifications, send WM_DROPFILES with drop handles built by
 * MakeDrop, or call the handler's Command with an opened file. They then read back control text,
 * styles, rectangles, preview state and the message boxes that BoxWatcher captured. The pattern
 * dialog tests open the modal dialog from the menu, work it through DialogDriver, and compare the
 * file the window generates byte for byte with the file the command-line Run writes for the same
 * values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "DialogDriver.h"
#include "ProgramTestSupport.h"
#include "TestSupport.h"
#include "WinTestSupport.h"
#include "app/XKMIds.h"
#include "app/XKMPatternForm.h"
#include "app/XKMPreferences.h"
#include "app/cli/KelpmillCli.h"
#include "app/win/WKMWindow.h"
#include "framework/win/WControl.h"
#include "imaging/XThumbnail.h"
#include "imaging/win/WImagePreview.h"
#include "pattern/XPatternGenerator.h"
#include "tonefile/XFile.h"

namespace {

// The main window as the program builds it, started without preferences.
class MainWindowTest : public testing::Test {
  protected:
    // The order matters here. The framework and common controls come first because the window
    // creates its child controls as it is constructed. The preferences file is deleted so nothing
    // saved by an earlier test, such as the one that closes the window, changes the start state.
    // Draining after ShowFirst lets posted messages run before any assertion.
    void SetUp() override {
        EnsureFramework();
        InitCommonControls();
        DeleteFileA(PreferencesPath().c_str());
        window = new WKMWindow();
        hwnd = window->Handle();
        window->ShowFirst();
        DrainMessages();
    }

    // The close-box test has already destroyed the window, so IsWindow keeps DestroyWindow off a
    // dead handle. Draining afterwards lets messages left for this window run now rather than
    // during the next test.
    void TearDown() override {
        // Destroying the window deletes the object; no preferences are saved.
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        DrainMessages();
    }

    // GetDlgItem returns null when no child has that id; the layout tests assert on that before
    // using the handle.
    HWND Item(int id) const { return GetDlgItem(hwnd, id); }
    std::string Text(int id) const { return WindowText(Item(id)); }

    // What the user does with a list: pick an entry, and the list tells its parent.
    void Pick(int id, int index, int notification = CBN_SELCHANGE) {
        // CB_SETCURSEL changes the selection without notifying the parent, so the WM_COMMAND is
        // sent by hand. Callers that need a different notification, such as CBN_SELENDOK for the
        // scale list, pass it in.
        SendMessageA(Item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(id, notification),
                     reinterpret_cast<LPARAM>(Item(id)));
    }

    // Bypasses any file dialog: the file at path is opened and given straight to the handler. The
    // StFile lives only until Run returns.
    void Run(int32_t command, const std::string& path) {
        StFile file(NewFile(path));
        window->Handler().Command(command, file.Get());
    }

    // The window object goes with its HWND; the fixture never deletes this pointer itself.
    WKMWindow* window = nullptr;
    HWND hwnd = nullptr;
};

// One expected child: its id, window class and rectangle in the main window's client coordinates.
struct Placement {
    int id;
    const char* className;
    int x, y, width, height;  // -1: not checked
};

// Offsets that depend on the window's size are written from w and h, so the table holds at
// whatever client size the window opens with.
TEST_F(MainWindowTest, StartsWithEveryControlInPlace) {
    RECT client;
    GetClientRect(hwnd, &client);
    const int w = client.right;
    const int h = client.bottom;
    // The group box's top-left corner; the fields inside it are placed relative to it. For
    // example, kLineCount is expected at (247 + 89, 104 + 50) = (336, 154).
    const int frameX = 247;
    const int frameY = 104;  // 100 below the line under the menu
    // A height of -1 skips the height check, as for the combo boxes and some labels.
    const Placement placements[] = {
        {km::kTonePreview, "WWindowClass", 0, 4, 235, h - 21 - 4},
        {km::kScaleList, "ComboBox", 0, h - 20, 68, -1},
        {km::kSizeText, "Static", 68, h - 20, 98, 20},
        {km::kImportTone, "Button", 167, h - 20, 68, 20},
        {km::kThumbnailPreview, "WWindowClass", 247, 4, 68, 68},
        {km::kImportThumbnail, "Button", 247, 72, 68, 20},
        {km::kGenerate, "Button", w - 92, 16, 68, 20},
        {905, "Button", frameX, frameY, w - 24 - frameX, 322},
        {km::kExpressionLabel, "Static", frameX + 3, frameY + 28, 70, -1},
        {km::kExpression, "ComboBox", frameX + 75, frameY + 24, 100, -1},
        {km::kLineCount, "Edit", frameX + 89, frameY + 50, 40, 20},
        {km::kLineCountUnit, "Static", frameX + 131, frameY + 54, 12, -1},
        {km::kImageKind, "ComboBox", frameX + 75, frameY + 82, 100, -1},
        {km::kName, "Edit", frameX + 89, frameY + 108, 110, 20},
        {km::kDensityFrom, "Edit", frameX + 89, frameY + 134, 30, 20},
        {km::kDensitySeparator, "Static", frameX + 121, frameY + 138, 12, -1},
        {km::kDensityTo, "Edit", frameX + 135, frameY + 134, 30, 20},
        {km::kDensityUnit, "Static", frameX + 167, frameY + 138, 12, -1},
        {km::kRepeat, "Button", frameX + 89, frameY + 156, 70, 20},
        {km::kSize, "ComboBox", frameX + 89, frameY + 178, 110, -1},
        {km::kToneName, "Static", frameX + 57, frameY + 232, 160, 20},
        {km::kFileInfo, "Edit", frameX + 57, frameY + 282, 160, 20},
    };
    // SCOPED_TRACE adds the control id to every failure inside the loop, so a failing row can be
    // found in the table.
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.id);
        HWND item = Item(p.id);
        ASSERT_NE(item, nullptr);
        char name[64] = "";
        // A 64-byte buffer is enough for the class names the table expects; a longer name would be
        // cut off and fail the comparison.
        GetClassNameA(item, name, sizeof(name));
        EXPECT_STREQ(name, p.className);
        RECT r = ChildRect(item);
        EXPECT_EQ(r.left, p.x);
        EXPECT_EQ(r.top, p.y);
        EXPECT_EQ(r.right - r.left, p.width);
        // Only rows with a height of 0 or more are checked for height.
        if (p.height >= 0) {
            EXPECT_EQ(r.bottom - r.top, p.height);
        }
    }

    // The size grip is the square at the bottom-right corner.
    HWND grip = FindWindowExA(hwnd, nullptr, "msctls_statusbar32", nullptr);
    // ASSERT rather than EXPECT, because the rectangle checks below would otherwise run on a null
    // handle.
    ASSERT_NE(grip, nullptr);
    RECT g = ChildRect(grip);
    // The grip must touch the right and bottom edges of the client area; the next line requires
    // equal width and height.
    EXPECT_EQ(g.right, w);
    EXPECT_EQ(g.bottom, h);
    EXPECT_EQ(g.right - g.left, g.bottom - g.top);

    EXPECT_EQ(Text(905), "\xCD\xF8\xD6\xBD\xD0\xC5\xCF\xA2");           // 网纸信息
    EXPECT_EQ(Text(km::kGenerate), "\xC9\xFA\xB3\xC9...");              // 生成...
    EXPECT_EQ(Text(km::kExpressionLabel), "\xB1\xED\xCF\xD6\xA3\xBA");  // 表现：

    // The fields as the handler leaves them after start.
    EXPECT_FALSE(IsWindowEnabled(Item(km::kLineCount)));
    EXPECT_EQ(Text(km::kLineCount), "0.0");
    EXPECT_TRUE(IsWindowEnabled(Item(km::kName)));
    EXPECT_EQ(SendMessageA(Item(km::kSize), CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(SendMessageA(Item(km::kScaleList), CB_GETCURSEL, 0, 0), 7);
    EXPECT_EQ(SendMessageA(Item(km::kScaleList), CB_GETCOUNT, 0, 0), 13);
    EXPECT_EQ(SendMessageA(Item(km::kName), EM_GETLIMITTEXT, 0, 0), 16);
    EXPECT_EQ(SendMessageA(Item(km::kFileInfo), EM_GETLIMITTEXT, 0, 0), 256);
    EXPECT_EQ(SendMessageA(Item(km::kLineCount), EM_GETLIMITTEXT, 0, 0), 5);
}

// Each Look row checks bits, not the whole style, so style bits the framework adds do not break
// the test. Bits in style must be set, bits in absent must be clear.
TEST_F(MainWindowTest, ControlsCarryTheirCaptionsStylesAndTooltips) {
    struct Look {
        int id;
        const char* text;  // nullptr: not checked
        DWORD style;       // bits that must be set
        DWORD absent;      // bits that must be clear
        DWORD extendedStyle;
        const char* tooltip;  // nullptr: no tooltip
    };
    // Short names for the two static alignments the table uses.
    const DWORD label = SS_RIGHT;
    const DWORD centred = SS_CENTER;
    const Look looks[] = {
        {km::kTonePreview, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, nullptr},
        {km::kScaleList, nullptr, CBS_DROPDOWNLIST, 0, 0, "\xD4\xA4\xC0\xC0\xB1\xC8\xC0\xFD"},
        {km::kSizeText, nullptr, centred, 0, WS_EX_STATICEDGE,
         "\xCD\xF8\xD6\xBD\xCD\xBC\xCF\xF1\xB5\xC4\xB4\xF3\xD0\xA1"},  // 网纸图像的大小
        {km::kImportTone, "\xB2\xCE\xD5\xD5...", 0, 0, 0,
         "\xB5\xBC\xC8\xEB\xCD\xF8\xD6\xBD\xCD\xBC\xCF\xF1"},  // 参照... / 导入网纸图像
        {km::kThumbnailPreview, nullptr, WS_CHILD | WS_VISIBLE, 0, 0,
         "\xCB\xF5\xC2\xD4\xCD\xBC\xCD\xBC\xCF\xF1"},  // 缩略图图像
        {km::kImportThumbnail, "\xB2\xCE\xD5\xD5...", 0, 0, 0,
         "\xB5\xBC\xC8\xEB\xCB\xF5\xC2\xD4\xCD\xBC\xCD\xBC\xCF\xF1"},  // 导入缩略图图像
        {km::kGenerate, nullptr, 0, 0, 0, nullptr},
        {905, nullptr, BS_GROUPBOX, 0, 0, nullptr},
        {km::kLineCountLabel, "\xCF\xDF\xCA\xFD\xA3\xBA", label, 0, 0, nullptr},  // 线数：
        {km::kLineCount, nullptr, ES_RIGHT, ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, nullptr},
        {km::kLineCountUnit, "\xCF\xDF", centred, 0, 0, nullptr},  // 线
        // The two labels carry leading spaces that line them up in the window.
        {km::kImageKindLabel, "    \xCD\xBC\xCF\xF1\xA3\xBA", label, 0, 0, nullptr},  // 图像：
        {km::kNameLabel, "\xC3\xFB\xD7\xD6\xA3\xBA", label, 0, 0, nullptr},           // 名字：
        {km::kName, nullptr, ES_AUTOHSCROLL, ES_RIGHT, WS_EX_CLIENTEDGE, nullptr},
        {km::kDensityLabel, "\xC5\xA8\xB6\xC8\xA3\xBA", label, 0, 0, nullptr},  // 浓度：
        {km::kDensityFrom, nullptr, ES_RIGHT, ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, nullptr},
        {km::kDensitySeparator, "\xA1\xAB", centred, 0, 0, nullptr},  // ～
        {km::kDensityTo, nullptr, ES_RIGHT, ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, nullptr},
        {km::kDensityUnit, "\xA3\xA5", centred, 0, 0, nullptr},                      // ％
        {km::kRepeat, "\xB7\xB4\xB8\xB4", BS_AUTOCHECKBOX, 0, 0, nullptr},           // 反复
        {km::kSizeLabel, "\xA1\xA1\xB3\xDF\xB4\xE7\xA3\xBA", label, 0, 0, nullptr},  // 　尺寸：
        {km::kToneName, nullptr, centred, 0, WS_EX_STATICEDGE, nullptr},
        {km::kFileInfo, nullptr, ES_AUTOHSCROLL, ES_RIGHT, WS_EX_CLIENTEDGE, nullptr},
    };
    // The query below asks for a tool owned by the main window whose id is the child's handle, so
    // a tip registered in any other form counts as absent.
    HWND tips = WControl::GetTooltips();
    ASSERT_NE(tips, nullptr);
    for (const Look& look : looks) {
        SCOPED_TRACE(look.id);
        HWND item = Item(look.id);
        ASSERT_NE(item, nullptr);
        // A null text means the caption is not checked, as for edits and previews whose contents
        // change.
        if (look.text) {
            EXPECT_EQ(WindowText(item), look.text);
        }
        // GetWindowLongA returns a signed LONG; the cast makes the mask comparisons unsigned.
        const auto style = static_cast<DWORD>(GetWindowLongA(item, GWL_STYLE));
        EXPECT_EQ(style & look.style, look.style);
        EXPECT_EQ(style & look.absent, 0u);
        const auto extended = static_cast<DWORD>(GetWindowLongA(item, GWL_EXSTYLE));
        // Only the two edge bits are compared. The tone preview's WS_EX_ACCEPTFILES, checked
        // below, therefore does not disturb its 0 row.
        EXPECT_EQ(extended & (WS_EX_STATICEDGE | WS_EX_CLIENTEDGE), look.extendedStyle);
        // The two previews have no font set, so WM_GETFONT returns null for them; every other
        // control must carry the stock GUI font.
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(item, WM_GETFONT, 0, 0)),
                  look.id == km::kTonePreview || look.id == km::kThumbnailPreview
                      ? nullptr
                      : GetStockObject(DEFAULT_GUI_FONT));

        char tip[80] = "";
        TOOLINFOA info{};
        // TTTOOLINFOA_V1_SIZE is the oldest size the tooltip control accepts, so the query does
        // not depend on which common controls version is loaded.
        info.cbSize = TTTOOLINFOA_V1_SIZE;
        info.hwnd = hwnd;
        info.uId = reinterpret_cast<UINT_PTR>(item);
        info.lpszText = tip;
        // TTM_GETTOOLINFOA returns nonzero only when a matching tool exists. That result alone
        // decides whether the control has a tip.
        const bool hasTip =
            SendMessageA(tips, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(hasTip, look.tooltip != nullptr);
        if (hasTip && look.tooltip) {
            // Set again so that TTM_GETTEXTA writes into tip, whatever the previous call left in
            // the field.
            info.lpszText = tip;
            SendMessageA(tips, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&info));
            EXPECT_STREQ(tip, look.tooltip);
        }
    }
    // Density fields hold up to three characters, enough for 100.
    EXPECT_EQ(SendMessageA(Item(km::kDensityFrom), EM_GETLIMITTEXT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(Item(km::kDensityTo), EM_GETLIMITTEXT, 0, 0), 3);
    // Files are dropped on the previews, never on the window itself.
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    EXPECT_NE(GetWindowLongA(Item(km::kTonePreview), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
}

// Each step depends on the one before: the name typed here has to come back after the switch to
// smear and back.
TEST_F(MainWindowTest, FieldsFollowTheirNotifications) {
    // "网": the line count opens with its remembered value and names the tone.
    Pick(km::kExpression, 2);
    EXPECT_TRUE(IsWindowEnabled(Item(km::kLineCount)));
    EXPECT_EQ(Text(km::kLineCount), "50.0");
    EXPECT_EQ(Text(km::kToneName), "\xCD\xF8");  // 网

    // Typing a name reaches the tone name through the edit's own notification.
    SetWindowTextA(Item(km::kName), "dots");
    EXPECT_EQ(Text(km::kToneName),
              "\xCD\xF8\xB5\xC4"
              "dots");  // 网的dots

    // Smear: no name, one density typed once and shown twice.
    Pick(km::kImageKind, 1);
    EXPECT_FALSE(IsWindowEnabled(Item(km::kName)));
    EXPECT_EQ(Text(km::kName), "");
    EXPECT_FALSE(IsWindowEnabled(Item(km::kDensityFrom)));
    EXPECT_TRUE(IsWindowEnabled(Item(km::kDensityTo)));
    EXPECT_FALSE(IsWindowEnabled(Item(km::kSize)));
    // With From disabled, typing into To also fills From.
    SetWindowTextA(Item(km::kDensityTo), "40");
    EXPECT_EQ(Text(km::kDensityFrom), "40");

    // Back to an image: the name comes back.
    Pick(km::kImageKind, 0);
    EXPECT_TRUE(IsWindowEnabled(Item(km::kName)));
    EXPECT_EQ(Text(km::kName), "dots");
}

// The window reports 600 × 300 pixels at 300 dpi as 600 / 300 × 2.54 = 5.08 cm and 300 / 300 ×
// 2.54 = 2.54 cm, shown as 5.1 and 2.6. The second value shows the text rounds up to the next
// tenth.
TEST_F(MainWindowTest, ImportsAndGenerates) {
    TempFolder folder;
    WriteWholeFile(folder / "dots.bmp", GreyBitmap(600, 300));
    Run(km::kImportTone, folder / "dots.bmp");
    EXPECT_EQ(Text(km::kSizeText), "5.1x2.6cm 300dpi");
    EXPECT_EQ(window->TonePreview()->ImageWidth(), 600);

    XString name;
    // Command with kDefaultFileName fills the XString through its pointer argument. After
    // importing dots.bmp the name is the image's base name with ".tdt".
    window->Handler().Command(km::kDefaultFileName, &name);
    EXPECT_STREQ(name.CStr(), "dots.tdt");

    Run(km::kGenerate, folder / "dots.tdt");
    std::vector<uint8_t> written = ReadWholeFile(folder / "dots.tdt");
    // The size is asserted first so the 8-byte signature check never reads past the end of the
    // file.
    ASSERT_GE(written.size(), 8u);
    EXPECT_EQ(std::string(written.begin(), written.begin() + 8), "ToneData");
}

// At the window's first size the size text shows whole for every image the
// program takes: up to 30000 x 30000 pixels at 1 to 10000 dpi.
TEST_F(MainWindowTest, TheSizeTextShowsWholeForEveryImage) {
    // The label's client width is the room the text must fit in; it is read once, at the first
    // size.
    HWND label = Item(km::kSizeText);
    RECT area;
    GetClientRect(label, &area);
    HDC dc = GetDC(label);
    // How wide the text is drawn in the label's font now, and the text shown.
    auto drawn = [&](std::string& shown) {
        shown = WindowText(label);
        const HGDIOBJ previous =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(label, WM_GETFONT, 0, 0)));
        SIZE extent{0, 0};
        GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
        SelectObject(dc, previous);
        return extent.cx;
    };
    // The widest text of each length in the window's font is the hardest to
    // fit; those are shown.
    std::map<size_t, std::pair<LONG, std::string>> widest;
    const HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // There are 10000 resolutions times two sides, 20000 texts in all. Side 1 and side 30000 bound
    // the sizes the program accepts.
    for (int32_t dpi = 1; dpi <= 10000; ++dpi) {
        for (int32_t side : {1, 30000}) {
            XString text;
            XKMCommand::MakeSizeText(side, side, dpi, text);
            SIZE extent{0, 0};
            GetTextExtentPoint32A(dc, text.CStr(), text.Length(), &extent);
            auto& entry = widest[static_cast<size_t>(text.Length())];
            // Only a strictly wider text replaces the kept one, so ties keep the first text found.
            if (extent.cx > entry.first) entry = {extent.cx, text.CStr()};
        }
    }
    SelectObject(dc, previous);
    // At least five lengths have to turn up, so the check below covers more than a narrow range of
    // texts.
    ASSERT_GE(widest.size(), 5u);
    std::string shown;
    for (const auto& entry : widest) {
        const std::string& text = entry.second.second;
        // The text is set through the handler, as the program sets it, not with SetWindowText. The
        // label's font is read only afterwards.
        window->Handler().SetControlText(km::kSizeText, XString(text.c_str()));
        const LONG width = drawn(shown);
        EXPECT_EQ(shown, text);
        // Streaming the text names the string that did not fit when the check fails.
        EXPECT_LE(width, area.right - area.left) << text;
    }
    // With room enough the text is drawn in the window's font again.
    RECT outer;
    GetWindowRect(hwnd, &outer);
    // 200 more pixels of width, with the position and z-order kept, must give the label room for
    // the window's own font.
    SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left + 200, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(SendMessageA(label, WM_GETFONT, 0, 0),
              reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT)));
    // Released last, because the drawn lambda uses the DC up to the final measurement.
    ReleaseDC(label, dc);
}

// Drops are sent to each preview's own handle, as the shell delivers them to the window under the
// cursor.
TEST_F(MainWindowTest, DroppedFilesAreImportedWhereTheyFall) {
    TempFolder folder;
    WriteWholeFile(folder / "tone.bmp", GreyBitmap(64, 32));
    WriteWholeFile(folder / "thumb.bmp", GreyBitmap(48, 48));
    WImagePreview* tone = window->TonePreview();
    WImagePreview* thumbnail = window->ThumbnailPreview();

    SendMessageA(tone->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({folder / "tone.bmp"})), 0);
    EXPECT_EQ(tone->ImageWidth(), 64);
    // A width of 0 means the thumbnail preview still has no image after the tone drop.
    EXPECT_EQ(thumbnail->ImageWidth(), 0);
    SendMessageA(thumbnail->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({folder / "thumb.bmp"})), 0);
    EXPECT_EQ(thumbnail->ImageWidth(), 48);
    EXPECT_STREQ(thumbnail->DroppedPath().CStr(), (folder / "thumb.bmp").c_str());

    // Two files at once are refused with the application's message.
    BoxWatcher boxes;
    HDROP two = MakeDrop({folder / "tone.bmp", folder / "thumb.bmp"});
    SendMessageA(thumbnail->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(two), 0);
    // GlobalSize returns 0 once the drop handle has been freed, which shows the window released
    // the refused drop.
    EXPECT_EQ(GlobalSize(two), 0u);  // released
    std::vector<BoxWatcher::Box> shown = boxes.Boxes();
    // Exactly one box means the refusal is reported once, not once per file.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "\x83\x47\x83\x89\x81\x5B");  // エラー
    EXPECT_EQ(shown[0].text,
              "\xCD\xEA\xB3\xC9\xB6\xE0\xCA\xFD\xB5\xC4\xCD\xBC\xCF\xF1\xB5\xC4\xC9\xE8\xD6\xC3"
              "\xA1\xA3");  // 完成多数的图像的设置。
    // The refused drop leaves the last accepted path in place.
    EXPECT_STREQ(thumbnail->DroppedPath().CStr(), (folder / "thumb.bmp").c_str());

    // A drop whose one name is empty (the list ends at once) is ignored.
    for (WImagePreview* preview : {tone, thumbnail}) {
        HDROP empty = MakeDrop({""});
        SendMessageA(preview->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(empty), 0);
        // Draining runs any work the drop posted before the checks.
        DrainMessages();
        EXPECT_EQ(GlobalSize(empty), 0u);  // released
    }
    // Still one box: the empty drops add no message.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(tone->ImageWidth(), 64);
    EXPECT_EQ(thumbnail->ImageWidth(), 48);
    EXPECT_STREQ(thumbnail->DroppedPath().CStr(), (folder / "thumb.bmp").c_str());
}

// A tone data file dropped on the tone preview is opened: its first bytes
// decide, not its name.
TEST_F(MainWindowTest, ADroppedToneDataFileIsOpened) {
    TempFolder folder;
    WriteWholeFile(folder / "small.bmp", GreyBitmap(20, 10));
    // A tone data file, small.dat, is made from a 20-pixel-wide image. A 64-pixel-wide image is
    // then imported so the drop has something to replace.
    Run(km::kImportTone, folder / "small.bmp");
    Run(km::kGenerate, folder / "small.dat");
    WriteWholeFile(folder / "tone.bmp", GreyBitmap(64, 32));
    Run(km::kImportTone, folder / "tone.bmp");
    WImagePreview* tone = window->TonePreview();
    ASSERT_EQ(tone->ImageWidth(), 64);

    SendMessageA(tone->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({folder / "small.dat"})), 0);
    // Width 20 shows the .dat was opened as tone data, although it came through the same drop path
    // as the bitmaps.
    EXPECT_EQ(tone->ImageWidth(), 20);
    XString name;
    window->Handler().Command(km::kDefaultFileName, &name);
    // The default name now follows the opened file, extension included.
    EXPECT_STREQ(name.CStr(), "small.dat");
}

// PNG files are dropped like bitmaps; a damaged one is refused with the
// message of an unreadable image and both previews keep what they show.
TEST_F(MainWindowTest, DroppedPngFilesAreImportedAndDamagedOnesRefused) {
    WImagePreview* tone = window->TonePreview();
    WImagePreview* thumbnail = window->ThumbnailPreview();
    const std::string png = SourcePath("tests/data/png/");
    SendMessageA(tone->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({png + "import/tile.png"})), 0);
    SendMessageA(thumbnail->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({png + "valid/thumbnail-48x48.png"})), 0);
    // 13 pixels at 72 dpi is 13 / 72 × 2.54 ≈ 0.46 cm, shown as 0.5.
    EXPECT_EQ(tone->ImageWidth(), 13);
    EXPECT_EQ(Text(km::kSizeText), "0.5x0.3cm 72dpi");
    EXPECT_EQ(thumbnail->ImageWidth(), 48);

    BoxWatcher boxes;
    SendMessageA(tone->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({png + "malformed/idat-bad-crc.png"})), 0);
    SendMessageA(thumbnail->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({png + "valid/thumbnail-49x48.png"})), 0);
    // Draining lets both refusals finish, boxes included, before the state is read.
    DrainMessages();
    EXPECT_EQ(tone->ImageWidth(), 13);
    EXPECT_EQ(Text(km::kSizeText), "0.5x0.3cm 72dpi");
    EXPECT_EQ(thumbnail->ImageWidth(), 48);
    const std::vector<BoxWatcher::Box> shown = boxes.Boxes();
    // One box per refused drop, in drop order: first the damaged tone image, then the
    // 49-pixel-wide thumbnail. For the second, only the leading 8 bytes are compared, so the rest
    // of that message may vary.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text,
              "\xB2\xBB\xCA\xC7"
              "BMP\xCE\xC4\xBC\xFE");                                           // 不是BMP文件
    EXPECT_EQ(shown[1].text.substr(0, 8), "\xCD\xBC\xCF\xF1\xB9\xFD\xB4\xF3");  // 图像过大
}

// A file refused before reading changes nothing the window shows: the tone
// preview keeps its image at its zoom and scroll, the size text stays and
// the thumbnail stays.
TEST_F(MainWindowTest, ARefusedDropLeavesThePreviewsAsTheyWere) {
    TempFolder folder;
    WriteWholeFile(folder / "dots.bmp", GreyBitmap(600, 300));
    WriteWholeFile(folder / "thumb.bmp", GreyBitmap(48, 48));
    // Refused files: four bytes only, one pixel wider than the 30000 limit, and a thumbnail one
    // pixel too wide. Each must be refused before it is read.
    WriteWholeFile(folder / "notes.bmp", {'M', 'B', 0, 0});
    WriteWholeFile(folder / "wide.bmp", GreyBitmap(30001, 1));
    WriteWholeFile(folder / "big.bmp", GreyBitmap(49, 48));
    WImagePreview* tone = window->TonePreview();
    WImagePreview* thumbnail = window->ThumbnailPreview();
    SendMessageA(tone->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({folder / "dots.bmp"})), 0);
    SendMessageA(thumbnail->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({folder / "thumb.bmp"})), 0);
    // The zoom and scroll are moved off their defaults so that any reset by a refused drop would
    // show.
    Pick(km::kScaleList, 9, CBN_SELENDOK);  // 300 %
    tone->SetScroll(250, 120);
    DrainMessages();
    const XRaster* image = tone->Image();
    const int32_t scrollX = tone->ScrollX(), scrollY = tone->ScrollY();
    ASSERT_NE(image, nullptr);
    // These asserts make sure the scroll really moved; otherwise equal values below would prove
    // nothing.
    ASSERT_GT(scrollX, 0);
    ASSERT_GT(scrollY, 0);

    BoxWatcher boxes;
    // Two rounds. First notes.bmp is dropped on both previews; then wide.bmp on the tone and
    // big.bmp on the thumbnail. Four refusals in all.
    const std::pair<const char*, const char*> refused[] = {{"notes.bmp", "notes.bmp"},
                                                           {"wide.bmp", "big.bmp"}};
    for (const auto& names : refused) {
        SCOPED_TRACE(names.first);
        SendMessageA(tone->Handle(), WM_DROPFILES,
                     reinterpret_cast<WPARAM>(MakeDrop({folder / names.first})), 0);
        SendMessageA(thumbnail->Handle(), WM_DROPFILES,
                     reinterpret_cast<WPARAM>(MakeDrop({folder / names.second})), 0);
        DrainMessages();
        // The same raster pointer: the tone image was not reloaded or replaced, not even by an
        // equal copy.
        EXPECT_EQ(tone->Image(), image);
        EXPECT_EQ(tone->ImageWidth(), 600);
        EXPECT_EQ(tone->Step(), 0x5555);
        EXPECT_EQ(tone->ScrollX(), scrollX);
        EXPECT_EQ(tone->ScrollY(), scrollY);
        EXPECT_EQ(SendMessageA(Item(km::kScaleList), CB_GETCURSEL, 0, 0), 9);
        EXPECT_EQ(Text(km::kSizeText), "5.1x2.6cm 300dpi");
        EXPECT_EQ(thumbnail->ImageWidth(), 48);
        EXPECT_NE(thumbnail->Image(), nullptr);
    }
    const std::vector<BoxWatcher::Box> shown = boxes.Boxes();
    // The text after the << is printed when the count is wrong.
    ASSERT_EQ(shown.size(), 4u) << "one box per refusal";
    EXPECT_EQ(shown[0].caption, "\xB4\xED\xCE\xF3");  // 错误
    EXPECT_EQ(shown[0].text,
              "\xB2\xBB\xCA\xC7"
              "BMP\xCE\xC4\xBC\xFE");  // 不是BMP文件
}

TEST_F(MainWindowTest, ADropArrivingDuringAnImportIsReleasedUnused) {
    TempFolder folder;
    WriteWholeFile(folder / "large.bmp", GreyBitmap(1500, 1500));
    WriteWholeFile(folder / "thumb.bmp", GreyBitmap(48, 48));
    WImagePreview* tone = window->TonePreview();
    WImagePreview* thumbnail = window->ThumbnailPreview();

    // The import pumps messages while it reads; the second drop comes then.
    HDROP late = MakeDrop({folder / "thumb.bmp"});
    // Posted, not sent, so the thumbnail drop waits in the queue until the import of the 1500 ×
    // 1500 image pumps messages.
    PostMessageA(thumbnail->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(late), 0);
    SendMessageA(tone->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({folder / "large.bmp"})), 0);
    EXPECT_EQ(tone->ImageWidth(), 1500);
    // The late drop was freed although nothing was imported from it, as the empty thumbnail shows.
    EXPECT_EQ(GlobalSize(late), 0u);  // released
    EXPECT_EQ(thumbnail->ImageWidth(), 0);
}

// BoxWatcher collects the boxes shown while it lives. A single box with no dialog shows that the
// command stops before asking for a file.
TEST_F(MainWindowTest, GenerateWithoutImageWarnsAndOpensNoDialog) {
    BoxWatcher boxes;
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(km::kGenerate, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Item(km::kGenerate)));
    std::vector<BoxWatcher::Box> shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "\xB4\xED\xCE\xF3");  // 错误
    EXPECT_EQ(shown[0].text,
              "\xCD\xF8\xD6\xBD\xCA\xB9\xD3\xC3\xC3\xBB\xD3\xD0\xCD\xBC\xCF\xF1\xC9\xE8\xD6\xC3"
              "\xA1\xA3");  // 网纸使用没有图像设置。
}

TEST_F(MainWindowTest, ScaleListAndPreviewFollowEachOther) {
    WImagePreview* tone = window->TonePreview();
    // CBN_SELENDOK is the notification passed for the scale list here, unlike the default
    // CBN_SELCHANGE of Pick.
    Pick(km::kScaleList, 9, CBN_SELENDOK);
    EXPECT_EQ(tone->Step(), 0x5555);  // 300 %

    // A zoom of the preview itself selects its entry, or none off the table.
    tone->ZoomCentred(0x40000);
    // A zoom made on the preview moves the list's selection, here to index 4.
    EXPECT_EQ(SendMessageA(Item(km::kScaleList), CB_GETCURSEL, 0, 0), 4);
    tone->SetStep(0x12345);
    // A step that matches no entry leaves the list with no selection, and CB_GETCURSEL then
    // returns CB_ERR, that is -1.
    EXPECT_EQ(SendMessageA(Item(km::kScaleList), CB_GETCURSEL, 0, 0), -1);
}

TEST_F(MainWindowTest, AboutBoxNamesTheProgram) {
    BoxWatcher boxes;
    // A bare menu command: lParam 0 and notification 0, as a menu sends it.
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(40006, 0), 0);
    std::vector<BoxWatcher::Box> shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "\xB0\xE6\xB1\xBE\xD0\xC5\xCF\xA2");  // 版本信息
    // rfind with position 0 is a prefix test: the text has to start with the program's name and
    // version line.
    EXPECT_EQ(shown[0].text.rfind("Kelpmill 1.0.0\n", 0), 0u);
}

TEST_F(MainWindowTest, TheCloseBoxSavesThePreferencesAndEndsTheLoop) {
    // A value typed into the file info field must come back from the saved preferences.
    SetWindowTextA(Item(km::kFileInfo), "kept");
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    // WM_CLOSE destroys the window, so TearDown will skip DestroyWindow.
    EXPECT_FALSE(IsWindow(hwnd));
    MSG quit{};
    // PM_REMOVE takes the WM_QUIT off the queue so it cannot end a message loop in a later test.
    // Its wParam is the exit code, 0 here.
    ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 0u);

    StFile file(NewFile(PreferencesPath()));
    XKMPreferences preferences;
    preferences.Read(*file);
    EXPECT_STREQ(preferences.fileInfo.CStr(), "kept");
    // A saved window rectangle shows the close also stored the window's placement.
    EXPECT_FALSE(preferences.windowRect.IsEmpty());
}

}  // namespace

namespace {

TEST_F(MainWindowTest, ResizingRepaintsEveryControlCleanly) {
    RECT start;
    GetWindowRect(hwnd, &start);
    const int width = start.right - start.left;
    const int height = start.bottom - start.top;
    // Dragging the size grip out and back in, a few steps at a time.
    for (int step : {30, 60, 90, 120, 80, 40, 10, 50}) {
        // Height grows by half the step. For example, step 30 makes the window 30 pixels wider and
        // 15 taller than at the start.
        SetWindowPos(hwnd, nullptr, 0, 0, width + step, height + step / 2,
                     SWP_NOMOVE | SWP_NOZORDER);
        DrainMessages();
    }
    // Five rounds of draining with 20 ms pauses, 100 ms in all, so that paints posted late are
    // done before pixels are compared.
    auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            DrainMessages();
            Sleep(20);
        }
    };
    settle();
    // The comparison to an empty list makes a failure print the ids of the controls found unlike a
    // fresh paint.
    EXPECT_EQ(ControlsUnlikeAFreshPaint(hwnd, settle), std::vector<int>{});
}

}  // namespace

namespace {

// DialogDriver finds the pattern dialog by this caption, so it has to match the dialog's title
// byte for byte.
const char kPatternTitle[] = "\xC9\xFA\xB3\xC9\xCD\xF8\xD6\xBD\xCD\xBC\xCF\xF1";  // 生成网纸图像
// The menu command that opens the pattern dialog.
const int kMenuMakePattern = 40007;

// Opens the tone pattern dialog from the menu; act works it on a helper
// thread and closes it.
void MakePatternWith(HWND window, const std::function<void(HWND)>& act) {
    // The driver is created before the command because the dialog is modal: SendMessageA does not
    // return until it closes, so the driver must already be waiting.
    DialogDriver driver(kPatternTitle, act);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(kMenuMakePattern, 0), 0);
    EXPECT_TRUE(driver.Found());
    // The test fails if the dialog was not closed through act's own button.
    EXPECT_FALSE(driver.Forced());
}

void SetField(HWND dialog, int id, const char* text) {
    SetWindowTextA(GetDlgItem(dialog, id), text);
}

void Confirm(HWND dialog, int id) {
    // Posted rather than sent, so act does not wait on the dialog's thread; the dialog handles the
    // click in its own loop.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

TEST_F(MainWindowTest, CancellingThePatternDialogChangesNothing) {
    TempFolder folder;
    WriteWholeFile(folder / "tone.bmp", GreyBitmap(64, 32));
    Run(km::kImportTone, folder / "tone.bmp");
    // Expression 5 is picked so the check below shows that cancelling did not reset it.
    Pick(km::kExpression, 5);
    const std::string sizeText = Text(km::kSizeText);
    const std::string lines = Text(km::kLineCount);
    MakePatternWith(hwnd, [](HWND dialog) {
        SetField(dialog, XKMPatternForm::kLines, "85");
        Confirm(dialog, IDCANCEL);
    });
    EXPECT_EQ(window->TonePreview()->ImageWidth(), 64);
    EXPECT_EQ(window->Handler().ToneImage().bounds.Width(), 64);
    EXPECT_FALSE(window->Handler().Thumbnail().HasPixels());
    EXPECT_EQ(Text(km::kSizeText), sizeText);
    EXPECT_EQ(Text(km::kLineCount), lines);
    EXPECT_EQ(SendMessageA(Item(km::kExpression), CB_GETCURSEL, 0, 0), 5);
    // Equal to a default-constructed XKMPatternFields: the 85 typed before cancelling was not
    // kept.
    EXPECT_TRUE(window->Handler().PatternFields() == XKMPatternFields());
}

}  // namespace

namespace {

// kelpmill-cli in this process; what it prints is kept.
int RunCli(const std::vector<std::string>& args, std::string& out, std::string& err) {
    // If tmpfile fails, the real stdout or stderr is used and that stream is not captured, so its
    // string stays as it was.
    FILE* outFile = std::tmpfile();
    FILE* errFile = std::tmpfile();
    const int code = cli::Run(args, outFile ? outFile : stdout, errFile ? errFile : stderr);
    for (auto file : {std::make_pair(outFile, &out), std::make_pair(errFile, &err)}) {
        if (!file.first) continue;
        // Rewound because cli::Run left each file positioned at its end.
        std::rewind(file.first);
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file.first)) > 0) {
            file.second->append(buffer, n);
        }
        // fclose also removes the temporary file, as tmpfile files go when closed.
        std::fclose(file.first);
    }
    return code;
}

TEST_F(MainWindowTest, ThePatternDialogPutsTheTileIntoTheDocumentAsTheCommandLineDoes) {
    TempFolder folder;
    WriteWholeFile(folder / "thumb.bmp", GreyBitmap(48, 48));
    MakePatternWith(hwnd, [](HWND dialog) {
        SetField(dialog, XKMPatternForm::kDensityFrom, "30");
        Confirm(dialog, IDOK);
    });
    // The same tile is built straight from a request that differs from defaults only in density
    // 30, and the window's image is compared with it.
    XPatternRequest request;
    request.SetDensity(30);
    XImage tile;
    XPatternReport report;
    XPatternGenerator::Generate(request, tile, report);
    XPatternSettings settings;
    XPatternGenerator::Settings(request, report, settings);

    XKMCommand& handler = window->Handler();
    // The bounds must match before the pixel loop, which walks report's width and height in both
    // images.
    ASSERT_EQ(handler.ToneImage().bounds, tile.bounds);
    int32_t different = 0;
    for (int32_t y = 0; y < report.height; ++y) {
        for (int32_t x = 0; x < report.width; ++x) {
            if (*handler.ToneImage().PixelAt(x, y) != *tile.PixelAt(x, y)) ++different;
        }
    }
    EXPECT_EQ(different, 0);
    // 600 dpi is the resolution the document takes on from the dialog, and the size text is built
    // from the same three numbers.
    EXPECT_EQ(handler.Resolution(), 600);
    EXPECT_EQ(window->TonePreview()->ImageWidth(), report.width);
    XString size;
    XKMCommand::MakeSizeText(report.width, report.height, 600, size);
    EXPECT_EQ(Text(km::kSizeText), size.CStr());
    XString name;
    request.DefaultName(name);
    EXPECT_STREQ(handler.DefaultFileName().CStr(), name.CStr());
    // The dialog also sets expression, line count and image kind from the settings the generator
    // derives.
    EXPECT_EQ(SendMessageA(Item(km::kExpression), CB_GETCURSEL, 0, 0), settings.expression);
    EXPECT_EQ(Text(km::kLineCount), settings.lineCount.CStr());
    EXPECT_EQ(SendMessageA(Item(km::kImageKind), CB_GETCURSEL, 0, 0), settings.imageKind);
    EXPECT_EQ(Text(km::kDensityTo), "30");
    EXPECT_STREQ(handler.PatternFields().densityFrom.CStr(), "30");
    // No thumbnail was imported: the cut of the tile stands for it.
    XImage cut;
    XThumbnail::Cut(tile, cut);
    // The bounds are compared first. The pixel at (47, 47) is then the last pixel of a 48 × 48
    // cut.
    ASSERT_EQ(handler.Thumbnail().bounds, cut.bounds);
    EXPECT_EQ(*handler.Thumbnail().PixelAt(47, 47), *cut.PixelAt(47, 47));
    EXPECT_EQ(window->ThumbnailPreview()->ImageWidth(), 48);

    // The file is the one the command line makes from the same values.
    Run(km::kGenerate, folder / "window.tdt");
    std::string out, err;
    // The lines, angle and dpi given here stand for the dialog's starting values; the files match
    // only if those values are the same.
    EXPECT_EQ(RunCli({"pattern", "screen", "--lines", "60", "--angle", "45", "--density", "30",
                      "--dpi", "600", "--thumbnail", "auto", "-o", folder / "cli.tdt"},
                     out, err),
              0)
        << err;
    EXPECT_EQ(ReadWholeFile(folder / "window.tdt"), ReadWholeFile(folder / "cli.tdt"));

    // A thumbnail the user imported stays when the next tile comes.
    Run(km::kImportThumbnail, folder / "thumb.bmp");
    // A pixel of the imported thumbnail is kept so the next tile can be shown not to replace it.
    const uint8_t imported = *handler.Thumbnail().PixelAt(40, 3);
    MakePatternWith(hwnd, [](HWND dialog) {
        SetField(dialog, XKMPatternForm::kDensityFrom, "70");
        Confirm(dialog, IDOK);
    });
    // Density 70 reached the main window, yet the imported thumbnail's pixel is unchanged.
    EXPECT_EQ(Text(km::kDensityTo), "70");
    EXPECT_EQ(*handler.Thumbnail().PixelAt(40, 3), imported);
}

// Every option that changes the tile is in the dialog: the dialog and the
// command line make the same file from the same values.
TEST_F(MainWindowTest, ThePatternDialogMakesWhatTheCommandLineMakesForEveryKind) {
    struct Field {
        int id;
        const char* text;  // a list's entry as its index, or an edit's text
    };
    struct Case {
        std::vector<Field> fields;
        std::vector<std::string> args;
    };
    // Each case pairs the dialog fields with the arguments that must produce the same file. List
    // fields use the index of the entry: for example, shape 4 goes with "diamond" and matrix 3
    // with "blue". Kind comes first in every case, so its notification is handled before the other
    // fields are filled.
    const Case cases[] = {
        {{{XKMPatternForm::kKind, "0"},
          {XKMPatternForm::kLines, "85"},
          {XKMPatternForm::kAngle, "15"},
          {XKMPatternForm::kShape, "4"},
          {XKMPatternForm::kDensityFrom, "40"}},
         {"screen", "--lines", "85", "--angle", "15", "--shape", "diamond", "--density", "40"}},
        {{{XKMPatternForm::kKind, "1"},
          {XKMPatternForm::kLines, "60"},
          {XKMPatternForm::kAngle, "30"},
          {XKMPatternForm::kLineShape, "2"},
          {XKMPatternForm::kAmplitude, "0.5"},
          {XKMPatternForm::kWavelength, "3"},
          {XKMPatternForm::kDensityFrom, "25"}},
         {"lines", "--lines", "60", "--angle", "30", "--shape", "zigzag", "--amplitude", "0.5",
          "--wavelength", "3", "--density", "25"}},
        {{{XKMPatternForm::kKind, "5"},
          {XKMPatternForm::kLines, "50"},
          {XKMPatternForm::kAngle, "22.5"},
          {XKMPatternForm::kDensityFrom, "30"}},
         {"cross", "--lines", "50", "--angle", "22.5", "--density", "30"}},
        {{{XKMPatternForm::kKind, "4"},
          {XKMPatternForm::kDot, "6"},
          {XKMPatternForm::kSeed, "7"},
          {XKMPatternForm::kDensityFrom, "20"}},
         {"stipple", "--dot", "6", "--seed", "7", "--density", "20"}},
        {{{XKMPatternForm::kKind, "2"},
          {XKMPatternForm::kLines, "80"},
          {XKMPatternForm::kGrain, "3"},
          {XKMPatternForm::kSeed, "5"},
          {XKMPatternForm::kDensityFrom, "35"}},
         {"sand", "--lines", "80", "--grain", "3", "--seed", "5", "--density", "35"}},
        {{{XKMPatternForm::kKind, "3"},
          {XKMPatternForm::kMatrix, "3"},
          {XKMPatternForm::kDensityFrom, "45"}},
         {"dither", "--matrix", "blue", "--density", "45"}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        MakePatternWith(hwnd, [&c](HWND dialog) {
            for (const Field& field : c.fields) {
                HWND control = GetDlgItem(dialog, field.id);
                // 16 bytes hold "ComboBox"; longer class names are cut off, which only means the
                // field is treated as an edit.
                char name[16] = "";
                GetClassNameA(control, name, sizeof name);
                if (std::string(name) == "ComboBox") {
                    // As with Pick, CB_SETCURSEL does not notify, so CBN_SELCHANGE is sent to the
                    // dialog by hand, letting it react as to a user's pick.
                    SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(std::atoi(field.text)),
                                 0);
                    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(field.id, CBN_SELCHANGE),
                                 reinterpret_cast<LPARAM>(control));
                } else {
                    SetField(dialog, field.id, field.text);
                }
            }
            Confirm(dialog, IDOK);
        });
        // Both file names are reused in every case, so each comparison reads the files just
        // written.
        Run(km::kGenerate, folder / "window.tdt");
        std::vector<std::string> args = {"pattern"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // "--thumbnail auto" corresponds to the window's thumbnail cut from the tile, since no
        // thumbnail is imported in this test.
        args.insert(args.end(), {"--thumbnail", "auto", "-o", folder / "cli.tdt"});
        std::string out, err;
        EXPECT_EQ(RunCli(args, out, err), 0) << err;
        EXPECT_EQ(ReadWholeFile(folder / "window.tdt"), ReadWholeFile(folder / "cli.tdt"));
    }
}

}  // namespace
