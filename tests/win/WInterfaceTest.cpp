/*
 * Checks WInterface, which works on a main window's child controls by id, reads, fits and sets the
 * window's place, shows messages and makes progress windows. MainWindow builds a hidden edit,
 * check box, drop-down list and SidedControl, plus a plain STATIC child with no framework object.
 * Each test calls EnsureFramework, makes a MainWindow with new, wraps it in a WInterface and
 * deletes the window at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DialogDriver.h"
#include "WinTestSupport.h"
#include "framework/XProgress.h"
#include "framework/win/WComboBox.h"
#include "framework/win/WControl.h"
#include "framework/win/WInterface.h"
#include "framework/win/WProgress.h"
#include "imaging/XControl.h"

namespace {

// kSided names the control with an XControl side, kPlain the child with no framework object, and
// kNone no child at all.
enum Id { kEdit = 2010, kCheck = 2020, kList = 1030, kSided = 1010, kPlain = 3000, kNone = 9999 };

// A control with a platform-free side, as the image previews have.
class SidedControl : public WControl, public XControl {
  public:
    // A hidden STATIC child with id kSided; it is the one control for which GetControl returns
    // non-null.
    explicit SidedControl(HWND parent)
        : WControl("STATIC", parent, 5, 100, 40, 20, WS_CHILD, 0, kSided, 0, 0, 0, 0) {}
};

// A hidden main window with one control of each kind, and a child window
// that has no framework object.
class MainWindow : public TestWindow {
  public:
    MainWindow() : TestWindow(30, 30, 400, 300, nullptr, nullptr, WS_POPUP) {
        new WControl("EDIT", hwnd, 5, 5, 100, 20, WS_CHILD, 0, kEdit, 0, 0, 0, 0);
        new WControl("BUTTON", hwnd, 5, 30, 100, 20, WS_CHILD | BS_AUTOCHECKBOX, 0, kCheck, 0, 0, 0,
                     0);
        new WComboBox(hwnd, 5, 55, 100, 200, WS_CHILD | CBS_DROPDOWNLIST, 0, kList, 0, 0, 0);
        sided = new SidedControl(hwnd);
        CreateWindowExA(0, "STATIC", "", WS_CHILD, 5, 130, 40, 20, hwnd,
                        reinterpret_cast<HMENU>(kPlain), GetModuleHandleA(nullptr), nullptr);
    }
    // Reads the inherited maximizeOnShow flag, so the bounds test can see whether SetWindowBounds
    // asked for the window to be maximised.
    bool MaximizeOnShow() const { return maximizeOnShow; }
    SidedControl* sided;
};

std::vector<XString> Strings(std::initializer_list<const char*> texts) {
    std::vector<XString> list;
    for (const char* text : texts) list.push_back(text);
    return list;
}

TEST(WInterfaceTest, OperatesOnTheControlsByChildId) {
    EnsureFramework();
    MainWindow* window = new MainWindow;
    WInterface ui(window);

    ui.EnableControl(kEdit, false);
    EXPECT_FALSE(ui.IsControlEnabled(kEdit));
    ui.EnableControl(kEdit, true);
    EXPECT_TRUE(ui.IsControlEnabled(kEdit));

    // A number written to the edit reads back both as that number and as its decimal text.
    ui.SetControlValue(kEdit, -250);
    EXPECT_EQ(-250, ui.GetControlValue(kEdit));
    XString text;
    ui.GetControlText(kEdit, text);
    EXPECT_STREQ("-250", text.CStr());
    // Non-ASCII multibyte text is kept byte for byte through set and get.
    ui.SetControlText(kEdit, "\x83\x65\x83\x58\x83\x67");  // "テスト"
    ui.GetControlText(kEdit, text);
    EXPECT_STREQ("\x83\x65\x83\x58\x83\x67", text.CStr());

    ui.SetControlChecked(kCheck, true);
    EXPECT_TRUE(ui.IsControlChecked(kCheck));
    ui.SetControlChecked(kCheck, false);
    EXPECT_FALSE(ui.IsControlChecked(kCheck));

    // An empty item keeps its place, so all three items read back as written.
    const std::vector<XString> items = Strings({"one", "", "three items"});
    ui.SetControlItems(kList, items);
    std::vector<XString> read;
    ui.GetControlItems(kList, read);
    EXPECT_EQ(items, read);
    ui.SetControlSelection(kList, 2);
    EXPECT_EQ(2, ui.GetControlSelection(kList));

    EXPECT_EQ(static_cast<XControl*>(window->sided), ui.GetControl(kSided));
    EXPECT_EQ(nullptr, ui.GetControl(kEdit));  // no platform-free side
    delete window;
}

TEST(WInterfaceTest, IdsWithoutAFrameworkControlAreQuiet) {
    EnsureFramework();
    MainWindow* window = new MainWindow;
    WInterface ui(window);
    // An id with no child and a plain child with no framework object must both be ignored by the
    // setters and give false, 0 or empty from the getters.
    for (int32_t id : {int32_t(kNone), int32_t(kPlain)}) {
        SCOPED_TRACE(id);
        ui.EnableControl(id, true);
        ui.SetControlValue(id, 5);
        ui.SetControlChecked(id, true);
        ui.SetControlSelection(id, 1);
        ui.SetControlText(id, "x");
        ui.SetControlItems(id, Strings({"a"}));
        EXPECT_EQ(nullptr, ui.GetControl(id));
        EXPECT_FALSE(ui.IsControlEnabled(id));
        EXPECT_EQ(0, ui.GetControlValue(id));
        EXPECT_FALSE(ui.IsControlChecked(id));
        EXPECT_EQ(0, ui.GetControlSelection(id));
        // The getters clear their output instead of leaving what the caller put there.
        XString text("kept?");
        ui.GetControlText(id, text);
        EXPECT_TRUE(text.IsEmpty());
        std::vector<XString> items = Strings({"kept?"});
        ui.GetControlItems(id, items);
        EXPECT_TRUE(items.empty());
    }
    // The plain child window was not touched.
    char plain[8] = "?";
    GetWindowTextA(GetDlgItem(window->Handle(), kPlain), plain, sizeof plain);
    EXPECT_STREQ("", plain);
    delete window;
}

// A saved place goes into the work area of the screen as it is now: the
// size kept where it fits, the window moved only as far as it must.
TEST(WInterfaceTest, SavedBoundsAreFittedIntoTheWorkArea) {
    EnsureFramework();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    const POINT origin{0, 0};
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &monitor));
    // The primary monitor's work area, which every case below is measured against.
    const RECT d = monitor.rcWork;
    const int32_t w = d.right - d.left, h = d.bottom - d.top;
    struct Case {
        const char* name;
        XRect saved;
        bool maximize;
        XRect placed;  // empty: the window stays where it was
    };
    // Sizes that fit are kept and the window moves the least it must: 535 by 480 ends on the right
    // and bottom edges, 400 by 160 on the left and top, a size larger than the area is cut to it,
    // and an empty saved rectangle changes nothing.
    const Case cases[] = {
        {"empty", XRect(50, 50, 50, 400), true, XRect()},
        {"inside", XRect(d.left + 20, d.top + 30, d.left + 420, d.top + 330), false,
         XRect(d.left + 20, d.top + 30, d.left + 420, d.top + 330)},
        {"partly right of and below the screen",
         XRect(d.right - 100, d.bottom - 60, d.right + 435, d.bottom + 420), false,
         XRect(d.right - 535, d.bottom - 480, d.right, d.bottom)},
        {"right of the screen", XRect(d.right + 100, d.top + 40, d.right + 400, d.top + 240), false,
         XRect(d.right - 300, d.top + 40, d.right, d.top + 240)},
        {"far below the screen", XRect(d.left + 10, 900000, d.left + 310, 900100), false,
         XRect(d.left + 10, d.bottom - 100, d.left + 310, d.bottom)},
        {"left of and above the screen", XRect(-500, -60, -100, 100), false,
         XRect(d.left, d.top, d.left + 400, d.top + 160)},
        {"wider and taller than the screen",
         XRect(d.left + 372, d.top + 272, d.left + 372 + w + 500, d.top + 272 + h + 50), false,
         XRect(d.left, d.top, d.right, d.bottom)},
        {"maximised", XRect(d.left + 20, d.top + 30, d.left + 420, d.top + 330), true,
         XRect(d.left + 20, d.top + 30, d.left + 420, d.top + 330)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow* window = new MainWindow;
        WInterface ui(window);
        XRect before;
        window->GetBounds(before);
        ui.SetWindowBounds(c.saved, c.maximize);
        XRect after;
        window->GetBounds(after);
        const XRect expected = c.placed.IsEmpty() ? before : c.placed;
        EXPECT_EQ(expected.left, after.left);
        EXPECT_EQ(expected.top, after.top);
        EXPECT_EQ(expected.right, after.right);
        EXPECT_EQ(expected.bottom, after.bottom);
        // Maximising is only remembered for showing when the saved bounds are used.
        EXPECT_EQ(c.maximize && !c.placed.IsEmpty(), window->MaximizeOnShow());
        delete window;
    }
}

TEST(WInterfaceTest, BoundsAreTheRestoredRectangleAndTheMaximisedState) {
    EnsureFramework();
    MainWindow* window = new MainWindow;
    WInterface ui(window);
    ui.SetWindowBounds(XRect(40, 50, 440, 350), false);
    XRect rect;
    // Starts true, so the call has to write false.
    bool maximized = true;
    ui.GetWindowBounds(rect, maximized);
    EXPECT_FALSE(maximized);
    EXPECT_EQ(40, rect.left);
    EXPECT_EQ(50, rect.top);
    EXPECT_EQ(440, rect.right);
    EXPECT_EQ(350, rect.bottom);

    // While maximised, the reported rectangle is still the restored one, 40 to 440.
    ShowWindow(window->Handle(), SW_MAXIMIZE);
    ui.GetWindowBounds(rect, maximized);
    EXPECT_TRUE(maximized);
    EXPECT_EQ(40, rect.left);
    EXPECT_EQ(440, rect.right);
    delete window;
}

TEST(WInterfaceTest, MessageIsAWarningBoxOwnedByTheMainWindow) {
    EnsureFramework();
    MainWindow* window = new MainWindow;
    WInterface ui(window);
    HWND owner = nullptr;
    {
        // The driver waits for a box with this title, records its owner and posts OK, so the modal
        // ShowMessage returns.
        DialogDriver driver("Kelpmill message test", [&owner](HWND box) {
            owner = GetWindow(box, GW_OWNER);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        ui.ShowMessage("Kelpmill message test", "text");
        EXPECT_TRUE(driver.Found());
    }
    EXPECT_EQ(window->Handle(), owner);
    delete window;
}

TEST(WInterfaceTest, ProgressIsOwnedByTheCallerAndDisablesTheMainWindow) {
    EnsureFramework();
    MainWindow* window = new MainWindow;
    WInterface ui(window);
    {
        // While StProgress holds the new progress it is the current one and the main window is
        // disabled; leaving the scope ends it, which re-enables the window and clears Current.
        StProgress progress(ui.CreateProgress("", XProgress::kAuto, true));
        ASSERT_NE(nullptr, dynamic_cast<WProgress*>(progress.Get()));
        EXPECT_EQ(progress.Get(), XProgress::Current());
        EXPECT_TRUE(progress.Get()->IsCancellable());
        EXPECT_FALSE(IsWindowEnabled(window->Handle()));
    }
    EXPECT_TRUE(IsWindowEnabled(window->Handle()));
    EXPECT_EQ(nullptr, XProgress::Current());
    delete window;
}

}  // namespace
