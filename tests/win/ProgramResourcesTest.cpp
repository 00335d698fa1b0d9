// The program's resources as the running program finds them: the main
// window's menu and its shortcuts, the window icon and the mouse tools' cursors.

#include <gtest/gtest.h>

#include <string>

#include "WinTestSupport.h"
#include "framework/win/WWindow.h"

namespace {

// Reads an item's text by position into an 80-byte buffer that starts empty, so a separator, which
// has no text, yields an empty string and longer text is cut at 79 characters.
std::string MenuText(HMENU menu, UINT position) {
    char text[80] = "";
    GetMenuStringA(menu, position, text, sizeof(text), MF_BYPOSITION);
    return text;
}

TEST(ProgramResourcesTest, MenuHoldsFileViewAndHelp) {
    EnsureFramework();
    HMENU menu = WWindow::LoadMenu(108);
    // Asserting the count stops the test before GetSubMenu is asked for a popup that is not there.
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(MenuText(menu, 0), "\xCE\xC4\xBC\xFE(&F)");  // 文件(&F)
    EXPECT_EQ(MenuText(menu, 1), "\xCF\xD4\xCA\xBE(&V)");  // 显示(&V)
    EXPECT_EQ(MenuText(menu, 2), "\xB0\xEF\xD6\xFA(&H)");  // 帮助(&H)

    // One row per File popup position, in order; an id of 0 makes the loop also require the
    // separator flag.
    struct Entry {
        UINT id;  // 0: a separator
        const char* text;
    };
    const Entry file[] = {
        {40007, "\xC9\xFA\xB3\xC9\xCD\xF8\xD6\xBD\xCD\xBC\xCF\xF1...\tCtrl+N"},  // 生成网纸图像...
        {40008,
         "\xB4\xF2\xBF\xAA\xCD\xF8\xD6\xBD\xCE\xC4\xBC\xFE...\tCtrl+Shift+O"},  // 打开网纸文件...
        {40001, "\xB5\xBC\xC8\xEB\xCD\xF8\xD6\xBD\xCD\xBC\xCF\xF1...\tCtrl+O"},  // 导入网纸图像...
        {40002,
         "\xB5\xBC\xC8\xEB\xCB\xF5\xC2\xD4\xCD\xBC\xCD\xBC\xCF\xF1...\tCtrl+T"},  // 导入缩略图图像...
        {0, ""},
        {40003, "\xC9\xFA\xB3\xC9\xCD\xF8\xD6\xBD\xCE\xC4\xBC\xFE...\tCtrl+S"},  // 生成网纸文件...
        {0, ""},
        {40004, "\xCD\xCB\xB3\xF6(&X)"},  // 退出(&X)
    };
    HMENU filePopup = GetSubMenu(menu, 0);
    ASSERT_EQ(GetMenuItemCount(filePopup), 8);
    for (UINT i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetMenuItemID(filePopup, static_cast<int>(i)), file[i].id);
        EXPECT_EQ(MenuText(filePopup, i), file[i].text);
        // The separator flag must be set exactly at the rows whose id is 0 and clear at every
        // other row.
        EXPECT_EQ((GetMenuState(filePopup, i, MF_BYPOSITION) & MF_SEPARATOR) != 0, file[i].id == 0);
    }
    HMENU view = GetSubMenu(menu, 1);
    ASSERT_EQ(GetMenuItemCount(view), 1);
    EXPECT_EQ(GetMenuItemID(view, 0), 40009u);
    EXPECT_EQ(MenuText(view, 0), "\xC6\xBD\xC6\xCC\xCF\xD4\xCA\xBE\tCtrl+R");  // 平铺显示
    HMENU help = GetSubMenu(menu, 2);
    ASSERT_EQ(GetMenuItemCount(help), 1);
    EXPECT_EQ(GetMenuItemID(help, 0), 40006u);
    EXPECT_EQ(MenuText(help, 0),
              "\xB9\xD8\xD3\xDA"
              "Kelpmill(&A)...");  // 关于Kelpmill(&A)...
    // The menu was loaded without a window to own it, so the test frees it.
    DestroyMenu(menu);
}

TEST(ProgramResourcesTest, ShortcutsReachTheMenuEntries) {
    EnsureFramework();
    HACCEL table = WWindow::LoadAccelerators(108);
    ACCEL entries[8]{};
    // The buffer has room for 8, so a table with one or two extra entries copies more than 6 and
    // fails the count.
    ASSERT_EQ(CopyAcceleratorTableA(table, entries, 8), 6);
    const ACCEL expected[] = {
        {FVIRTKEY | FCONTROL, 'O', 40001},          {FVIRTKEY | FCONTROL, 'T', 40002},
        {FVIRTKEY | FCONTROL, 'S', 40003},          {FVIRTKEY | FCONTROL, 'N', 40007},
        {FVIRTKEY | FCONTROL | FSHIFT, 'O', 40008}, {FVIRTKEY | FCONTROL, 'R', 40009}};
    HMENU menu = WWindow::LoadMenu(108);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // The system may mark the last entry; only the key flags matter.
        EXPECT_EQ(entries[i].fVirt & (FVIRTKEY | FCONTROL | FSHIFT | FALT), expected[i].fVirt);
        EXPECT_EQ(entries[i].key, expected[i].key);
        EXPECT_EQ(entries[i].cmd, expected[i].cmd);
        // The menu entry shows the shortcut that reaches it, after a tab.
        char text[80] = "";
        // MF_BYCOMMAND searches the popups as well, so the command id finds the entry wherever it
        // sits in the menu.
        GetMenuStringA(menu, entries[i].cmd, text, sizeof(text), MF_BYCOMMAND);
        const std::string shown = text;
        // For the entry with FCONTROL | FSHIFT and 'O' this builds a tab followed by Ctrl+Shift+O;
        // every expected entry carries FCONTROL, so only Ctrl forms are built.
        const std::string shortcut = std::string("\tCtrl+") +
                                     ((entries[i].fVirt & FSHIFT) ? "Shift+" : "") +
                                     static_cast<char>(entries[i].key);
        const size_t tab = shown.find('\t');
        // Text without a tab compares as an empty string and fails; the full text is printed with
        // the failure.
        EXPECT_EQ(tab == std::string::npos ? "" : shown.substr(tab), shortcut) << shown;
    }
    DestroyMenu(menu);
}

TEST(ProgramResourcesTest, CursorsAreMonochromeWithTheirHotSpots) {
    EnsureFramework();
    struct Cursor {
        int id;
        DWORD hotX, hotY;
    };
    // Each cursor id with the hot spot it must report; only 1010 has its hot spot in the corner.
    const Cursor cursors[] = {{1010, 0, 0}, {1110, 8, 8}, {1120, 8, 8},
                              {1210, 6, 6}, {1220, 6, 6}, {1230, 6, 6}};
    for (const Cursor& c : cursors) {
        SCOPED_TRACE(c.id);
        HCURSOR cursor = WWindow::LoadCursor(c.id);
        ICONINFO info{};
        // GetIconInfo hands back bitmaps the caller must delete, which the end of each pass does.
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        // fIcon is FALSE for a cursor and TRUE for an icon.
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, c.hotX);
        EXPECT_EQ(info.yHotspot, c.hotY);
        // Monochrome: one mask bitmap holding both halves, 32 by 64.
        EXPECT_EQ(info.hbmColor, nullptr);
        BITMAP mask{};
        ASSERT_TRUE(GetObjectA(info.hbmMask, sizeof(mask), &mask));
        EXPECT_EQ(mask.bmWidth, 32);
        EXPECT_EQ(mask.bmHeight, 64);
        DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
    }
    // The window icon is only checked to load.
    EXPECT_NE(WWindow::LoadIcon(100), nullptr);
}

}  // namespace
