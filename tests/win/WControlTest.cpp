/*
 * Tests of WControl and the controls built on it, each made inside a TestWindow parent: anchoring
 * on resize, clamping of a numeric edit, swapping the window procedure of system classes, deletion
 * through the parent, the order of click and focus events, notifications, combo items, scroll
 * bars, shared tooltips and the frame's background erase. Controls are created with new and mostly
 * left for the parent to free; CountedControl counts each deletion in a DeleteCounter so a test
 * can tell which path freed them. The focus and notification tests log through the shared gLog and
 * clear it first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "WinTestSupport.h"
#include "framework/win/WComboBox.h"
#include "framework/win/WControl.h"
#include "framework/win/WFrameControl.h"
#include "framework/win/WScrollBar.h"

namespace {

const DWORD kChild = WS_CHILD | WS_VISIBLE;

// A control that counts its deletion.
class CountedControl : public WControl {
  public:
    // Passes 0 for the two further WControl arguments and forwards tooltip; counter may be null,
    // in which case nothing is counted.
    CountedControl(const char* className, HWND parent, int x, int y, int width, int height,
                   DWORD style, int id, int horizontal, int vertical, DeleteCounter* counter,
                   int tooltip = 0)
        : WControl(className, parent, x, y, width, height, style, 0, id, horizontal, vertical, 0,
                   tooltip),
          counter(counter) {}
    // Runs whether the control is deleted directly or freed when its parent window is destroyed,
    // so the counter must outlive the parent.
    ~CountedControl() override {
        if (counter) ++counter->count;
    }
    DeleteCounter* counter;
};

// Sets the parent's outer size and keeps its position and z-order.
void ResizeParent(WWindow* parent, int width, int height) {
    SetWindowPos(parent->Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

// Checks all four edges of the child's rectangle from ChildRect, tagging each failure with the
// control id.
void ExpectPlace(const RECT& expected, HWND child) {
    RECT r = ChildRect(child);
    EXPECT_EQ(expected.left, r.left) << GetDlgCtrlID(child);
    EXPECT_EQ(expected.top, r.top) << GetDlgCtrlID(child);
    EXPECT_EQ(expected.right, r.right) << GetDlgCtrlID(child);
    EXPECT_EQ(expected.bottom, r.bottom) << GetDlgCtrlID(child);
}

TEST(WControlTest, AnchorsFollowTheParentFromTheFirstLayout) {
    TestWindow* parent = new TestWindow(100, 100, 300, 200);
    // Child at (10, 20), 80 by 60; the parent grows by (100, 60), then ends
    // up 50 smaller than at first on both axes.
    struct Case {
        int horizontal, vertical;
        RECT grown;
        RECT shrunk;
    };
    // Anchor 0 keeps an edge fixed, 1 moves the control by the growth and 2 stretches it: with
    // horizontal 1 the left edge goes to 10 + 100 = 110 when grown and 10 - 50 = -40 when shrunk,
    // and with 2 the right edge goes to 90 + 100 = 190 and 90 - 50 = 40.
    const Case cases[] = {
        {0, 0, {10, 20, 90, 80}, {10, 20, 90, 80}},
        {1, 0, {110, 20, 190, 80}, {-40, 20, 40, 80}},
        {2, 0, {10, 20, 190, 80}, {10, 20, 40, 80}},
        {0, 1, {10, 80, 90, 140}, {10, -30, 90, 30}},
        {0, 2, {10, 20, 90, 140}, {10, 20, 90, 30}},
        {1, 1, {110, 80, 190, 140}, {-40, -30, 40, 30}},
        {2, 2, {10, 20, 190, 140}, {10, 20, 40, 30}},
        {1, 2, {110, 20, 190, 140}, {-40, 20, 40, 30}},
        {2, 1, {10, 80, 190, 140}, {10, -30, 40, 30}},
    };
    std::vector<HWND> children;
    for (const Case& c : cases) {
        auto* control =
            new WControl("STATIC", parent->Handle(), 10, 20, 80, 60, kChild, 0,
                         100 + static_cast<int>(children.size()), c.horizontal, c.vertical, 0, 0);
        // Before any resize the layout rectangle is the one the control was created with.
        EXPECT_EQ(XRect(10, 20, 90, 80), control->GetLayoutRect());
        children.push_back(control->Handle());
    }
    ResizeParent(parent, 400, 260);
    for (size_t i = 0; i < children.size(); ++i) ExpectPlace(cases[i].grown, children[i]);
    ResizeParent(parent, 250, 150);
    // The shrunk places are measured against the first size, 50 less on each axis, not against the
    // grown size.
    for (size_t i = 0; i < children.size(); ++i) ExpectPlace(cases[i].shrunk, children[i]);
    delete parent;
}

TEST(WControlTest, AWindowThatIsNotAChildStaysWhereItIs) {
    TestWindow* parent = new TestWindow(100, 100, 300, 200);
    auto* floating =
        new WControl("STATIC", parent->Handle(), 500, 300, 40, 30, WS_POPUP, 0, 0, 1, 1, 0, 0);
    ResizeParent(parent, 400, 300);
    RECT r;
    GetWindowRect(floating->Handle(), &r);
    EXPECT_EQ(500, r.left);
    EXPECT_EQ(300, r.top);
    delete floating;
    delete parent;
}

TEST(WControlTest, SetRangeClampsTheNumberShown) {
    TestWindow* parent = new TestWindow(100, 100, 300, 200);
    auto* edit =
        new WControl("EDIT", parent->Handle(), 10, 10, 100, 20, kChild, 0, 2310, 0, 0, 0, 0);
    struct Case {
        const char* shown;
        int32_t minimum, maximum;
        const char* after;
    };
    // A number outside the range becomes the nearer bound, and text that is not a number reads as
    // 0 and is then clamped: "abc" with 10 to 100 shows 10.
    const Case cases[] = {
        {"250", 0, 100, "100"}, {"-5", 0, 100, "0"},    {"42", 0, 100, "42"},
        {"abc", 0, 100, "0"},   {"abc", 10, 100, "10"}, {"7", -20, -10, "-10"},
    };
    XString text;
    for (const Case& c : cases) {
        edit->SetText(c.shown);
        edit->SetRange(c.minimum, c.maximum);
        edit->GetText(text);
        EXPECT_STREQ(c.after, text.CStr()) << c.shown;
    }
    edit->SetText("twelve");
    // GetValue reads unparsable text as 0 even though the range left by the last case is -20 to
    // -10.
    EXPECT_EQ(0, edit->GetValue());
    // With the range reopened any 32-bit value passes unchanged.
    edit->SetRange(INT32_MIN, INT32_MAX);
    for (int32_t value : {INT32_MIN, -1, 0, INT32_MAX}) {
        edit->SetValue(value);
        EXPECT_EQ(value, edit->GetValue());
    }
    edit->GetText(text);
    // The text shows the last value set, INT32_MAX.
    EXPECT_STREQ("2147483647", text.CStr());
    delete parent;
}

TEST(WControlTest, SystemControlsAreSubclassedAndFrameworkOnesAreNot) {
    DeleteCounter deleted;
    TestWindow* parent = new TestWindow(100, 100, 300, 200);
    auto* edit =
        new CountedControl("EDIT", parent->Handle(), 10, 10, 100, 20, kChild, 1, 0, 0, &deleted);
    auto* own =
        new CountedControl(nullptr, parent->Handle(), 10, 40, 100, 20, kChild, 2, 0, 0, &deleted);
    // The EDIT control, a system class, gets a saved previous procedure and WWindow::WindowProc in
    // its place; the control made with a null class name keeps none.
    EXPECT_NE(nullptr, edit->GetPreviousProc());
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(WWindow::WindowProc),
              GetWindowLongPtrA(edit->Handle(), GWLP_WNDPROC));
    EXPECT_EQ(nullptr, own->GetPreviousProc());
    // ItemFromId finds each control by the id it was created with.
    EXPECT_EQ(edit, parent->ItemFromId(1));
    EXPECT_EQ(own, parent->ItemFromId(2));
    // Unhandled messages still reach the edit's own procedure.
    edit->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("typed"));
    edit->Send(EM_SETSEL, 1, 3);
    DWORD start = 0, end = 0;
    edit->Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(1u, start);
    EXPECT_EQ(3u, end);
    // And the framework control's to DefWindowProcA.
    own->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("own"));
    XString text;
    own->GetText(text);
    EXPECT_STREQ("own", text.CStr());
    // Deleting one control destroys its window; the parent takes the rest.
    HWND editWindow = edit->Handle();
    delete edit;
    EXPECT_FALSE(IsWindow(editWindow));
    EXPECT_EQ(1, deleted.count);
    // DestroyWindow alone, without delete, is enough for the remaining control's destructor to run
    // and raise the count to 2.
    DestroyWindow(parent->Handle());
    EXPECT_EQ(2, deleted.count);
}

// Logs focus and click events in order.
std::vector<std::string> gLog;

class FocusEdit : public WControl {
  public:
    FocusEdit(HWND parent)
        : WControl("EDIT", parent, 10, 10, 100, 20, kChild | WS_TABSTOP, 0, 3, 0, 0, 0, 0) {}
    // The focus test expects this on the focused edit before the clicked control's own handler
    // runs.
    void OnClickElsewhere() override { gLog.push_back("elsewhere"); }
};

class Clicky : public WControl {
  public:
    Clicky(HWND parent) : WControl(nullptr, parent, 10, 40, 100, 50, kChild, 0, 4, 0, 0, 0, 0) {}
    void OnLButtonDown(WPARAM, int x, int y) override {
        gLog.push_back("down " + std::to_string(x) + " " + std::to_string(y));
    }
    void OnClickElsewhere() override { gLog.push_back("clicky elsewhere"); }
    // Logs each WM_NOTIFY as wParam, idFrom and code, with whether hwndFrom is this control, then
    // passes every message on to WControl.
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NOTIFY) {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            gLog.push_back("notify " + std::to_string(wParam) + " " +
                           std::to_string(header->idFrom) + " " + std::to_string(header->code) +
                           (header->hwndFrom == Handle() ? " self" : " other"));
        }
        return WControl::DefaultHandler(message, wParam, lParam);
    }
};

class CommandParent : public TestWindow {
  public:
    using TestWindow::TestWindow;
    // Logs each command, with "bound" when the sending window has a framework object behind it.
    void OnControlCommand(HWND control, int id, int code) override {
        gLog.push_back("command " + std::to_string(id) + " " + std::to_string(code) +
                       (WWindow::FromHandle(control) ? " bound" : " unbound"));
    }
};

TEST(WControlTest, AClickTellsTheFocusOwnerFirst) {
    gLog.clear();
    TestWindow* parent = new TestWindow(100, 100, 300, 200);
    SetForegroundWindow(parent->Handle());
    auto* edit = new FocusEdit(parent->Handle());
    auto* clicky = new Clicky(parent->Handle());
    edit->SetFocus();
    ASSERT_EQ(edit->Handle(), GetFocus());
    // Coordinates left of and above the control arrive negative.
    clicky->Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, -5));
    // The focused edit hears of the click before the clicked control handles it; Clicky's own
    // OnClickElsewhere is not called.
    EXPECT_EQ((std::vector<std::string>{"elsewhere", "down -3 -5"}), gLog);
    gLog.clear();
    clicky->SetFocus();
    clicky->Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 6));
    // With the focus already on the clicked control nothing is reported elsewhere.
    EXPECT_EQ((std::vector<std::string>{"down 4 6"}), gLog);
    delete parent;
}

TEST(WControlTest, NotificationsReachTheControlAndTheParent) {
    gLog.clear();
    CommandParent* parent = new CommandParent(100, 100, 300, 200);
    auto* clicky = new Clicky(parent->Handle());
    clicky->Notify(77);
    clicky->NotifyParent(BN_CLICKED);
    clicky->NotifyParent(9);
    // Notify(77) reaches the control itself with its id 4 in wParam and idFrom; NotifyParent sends
    // the code to the parent as a command, and BN_CLICKED is 0.
    EXPECT_EQ(
        (std::vector<std::string>{"notify 4 4 77 self", "command 4 0 bound", "command 4 9 bound"}),
        gLog);
    delete parent;
}

TEST(WControlTest, ComboItemsRoundTripWhateverTheirLengths) {
    TestWindow* parent = new TestWindow(100, 100, 300, 200);
    auto* combo = new WComboBox(parent->Handle(), 10, 10, 120, 500,
                                kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 1030, 0, 0, 0);
    // Alongside an empty item and non-ASCII bytes, a 300-character item checks that lengths are
    // not cut.
    const std::string longItem(300, 'z');
    const std::vector<std::string> texts = {"100%",
                                            "",
                                            "x",
                                            longItem,
                                            "\xCD\xF8\xD6\xBD",  // 网纸
                                            "25%"};
    std::vector<XString> items;
    for (const std::string& t : texts) items.emplace_back(t.c_str());
    combo->SetItems(items);
    // Setting the same items twice must still give six items, not twelve.
    combo->SetItems(items);  // replaces, does not append
    std::vector<XString> back = {XString("stale")};
    // back starts with a stale entry that GetItems must drop.
    combo->GetItems(back);
    ASSERT_EQ(texts.size(), back.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // Compared with the stored length, so a shortened or padded item fails.
        EXPECT_EQ(texts[i], std::string(back[i].CStr(), back[i].Length())) << i;
    }
    combo->SetSelection(3);
    EXPECT_EQ(3, combo->GetSelection());
    combo->SetSelection(-1);
    EXPECT_EQ(-1, combo->GetSelection());
    // A plain control has no items or selection.
    auto* label =
        new WControl("STATIC", parent->Handle(), 10, 40, 50, 20, kChild, 0, 5, 0, 0, 0, 0);
    label->GetItems(back);
    EXPECT_TRUE(back.empty());
    // A plain WControl reports no items and selection 0, not -1.
    EXPECT_EQ(0, label->GetSelection());
    delete parent;
}

TEST(WControlTest, ScrollBarsSitOnTheEdgeAndEnableByTheirRange) {
    TestWindow* parent = new TestWindow(100, 100, 300, 200);
    auto* vertical = new WScrollBar(parent->Handle(), 11, true, 0, 0, 0);
    auto* horizontal = new WScrollBar(parent->Handle(), 12, false, 10, 100, 5);
    // The vertical bar fills the right 15 pixels of the 300 by 200 parent; the horizontal one
    // spans 10 to 100 with its bottom 5 above the parent's.
    ExpectPlace({285, 0, 300, 200}, vertical->Handle());
    ExpectPlace({10, 180, 100, 195}, horizontal->Handle());

    vertical->SetState(0, 99, 100);
    EXPECT_FALSE(vertical->IsEnabled());
    // A second value of 99 against a third of 100 leaves the bar disabled; 100 enables it.
    vertical->SetState(0, 100, 100);
    EXPECT_TRUE(vertical->IsEnabled());
    vertical->SetState(30, 100, 10);
    EXPECT_EQ(30, vertical->GetPosition());
    vertical->SetState(95, 100, 10);
    // 95 is held back to 91 = 100 - 10 + 1, while 30 stayed as it was.
    EXPECT_EQ(91, vertical->GetPosition());

    // The vertical bar moves with the right edge and stretches downwards; the
    // horizontal one stretches to the right and moves with the bottom.
    ResizeParent(parent, 400, 260);
    ExpectPlace({385, 0, 400, 260}, vertical->Handle());
    // After growing by 100 and 60 the vertical bar sits at 385 and runs down to 260, and the
    // horizontal one's right edge moves from 100 to 200.
    ExpectPlace({10, 240, 200, 255}, horizontal->Handle());
    delete parent;
}

TEST(WControlTest, TooltipsComeAndGoWithTheirControls) {
    TestWindow* owner = new TestWindow(100, 100, 300, 200);
    WControl::CreateTooltips(owner->Handle());
    // The tooltip window is shared: GetTooltips returns the one CreateTooltips made for the owner.
    HWND tips = WControl::GetTooltips();
    ASSERT_NE(nullptr, tips);
    DeleteCounter deleted;
    auto* first = new CountedControl("BUTTON", owner->Handle(), 10, 10, 60, 20, kChild, 21, 0, 0,
                                     &deleted, 2);
    auto* second = new CountedControl("BUTTON", owner->Handle(), 10, 40, 60, 20, kChild, 22, 0, 0,
                                      &deleted, 3);
    new CountedControl("BUTTON", owner->Handle(), 10, 70, 60, 20, kChild, 23, 0, 0, &deleted);
    // Only the two controls created with a tooltip id register a tool; the third, with 0, adds
    // none.
    EXPECT_EQ(2, SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0));
    delete first;
    EXPECT_EQ(1, SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0));
    DestroyWindow(second->Handle());
    // Destroying a control's window removes its tool and deletes the control, just as delete does.
    EXPECT_EQ(0, SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0));
    EXPECT_EQ(2, deleted.count);
    delete owner;
    EXPECT_EQ(3, deleted.count);
    // Deleting the owner frees the last control and destroys the tooltip window too.
    EXPECT_FALSE(IsWindow(tips));
}

TEST(WControlTest, FrameBackgroundLeavesTheControlsOnItAlone) {
    TestWindow* parent = new TestWindow(100, 100, 300, 200);
    auto* frame = new WFrameControl(parent->Handle(), 10, 10, 200, 150, 30, 0, 0);
    // On the frame, at (40, 30) in its client area, and one beside it.
    new WControl("STATIC", parent->Handle(), 50, 40, 40, 30, kChild, 0, 31, 0, 0, 0, 0);
    new WControl("STATIC", parent->Handle(), 250, 10, 20, 20, kChild, 0, 32, 0, 0, 0, 0);

    // The canvas starts black, so any pixel the erase skips stays black.
    MemoryCanvas canvas(200, 150, BLACK_BRUSH);
    HDC dc = canvas.dc;

    // Returning 1 tells the caller the background was erased.
    EXPECT_EQ(1, SendMessageA(frame->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
    const COLORREF face = GetNearestColor(dc, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(face, GetPixel(dc, 5, 5));
    EXPECT_EQ(face, GetPixel(dc, 199, 149));
    // The control on the frame sits at parent (50, 40) minus the frame's (10, 10), covering (40,
    // 30) to (79, 59); (39, 45) and (80, 60) lie just outside and are painted, and the control
    // beside the frame at x 250 leaves no hole.
    EXPECT_EQ(face, GetPixel(dc, 39, 45));
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 40, 30));
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 79, 59));
    EXPECT_EQ(face, GetPixel(dc, 80, 60));
    // The context's clipping is as it was before.
    RECT all{0, 0, 200, 150};
    // A fill after the erase reaches (50, 40) inside the skipped area, so the exclusion did not
    // stay in the context.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 50, 40));
    delete parent;
}

}  // namespace

namespace {

TEST(WControlTest, AWindowMadeElsewhereIsBoundAndAnchored) {
    TestWindow* parent = new TestWindow(100, 100, 300, 200);
    HWND made = CreateWindowExA(0, "STATIC", "grip", kChild, 280, 180, 20, 20, parent->Handle(),
                                nullptr, nullptr, nullptr);
    // Binding a window created by CreateWindowExA makes FromHandle find the object and saves the
    // previous procedure; with 1, 1 the grip moves by the parent's growth of 40 and 30, from (280,
    // 180) to (320, 210).
    auto* grip = new WControl(made, 1, 1, 0, 0);
    EXPECT_EQ(grip, WWindow::FromHandle(made));
    EXPECT_NE(nullptr, grip->GetPreviousProc());
    ResizeParent(parent, 340, 230);
    ExpectPlace({320, 210, 340, 230}, made);
    delete parent;
    // Deleting the parent also destroys the bound window.
    EXPECT_FALSE(IsWindow(made));
}

}  // namespace
