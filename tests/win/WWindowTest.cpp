/*
 * Tests for how WWindow routes window messages to virtual handlers and answers them. Each test
 * builds a TestWindow subclass whose overrides record or throw, then drives the window procedure
 * synchronously with SendMessageA. It checks the handler reached, the value handed back to the
 * system and what reached DefaultHandler. Later tests cover error reporting, failed creation,
 * object lifetime, scrolling, size limits, centring, class registration, text and the throwing
 * system wrappers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "WinTestSupport.h"
#include "framework/win/WError.h"
#include "framework/win/WWindow.h"
#include "framework/win/WWindowClass.h"
#include "tonefile/XString.h"

namespace {

// Formats up to three longs into a 128-byte buffer, truncating longer output; unused trailing
// arguments are ignored, so "Size %ld %ld" with 2 and 40 gives "Size 2 40". Callers pass longs, so
// the format must use %ld or %lx.
std::string Format(const char* format, long a = 0, long b = 0, long c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Records which handler a message reached and with what arguments.
class RoutingWindow : public TestWindow {
  public:
    using TestWindow::TestWindow;
    void OnClose() override { last = "Close"; }
    void OnSize(WPARAM type, LPARAM, int height) override {
        last = Format("Size %ld %ld", static_cast<long>(type), height);
    }
    void OnEraseBackground(HDC) override { last = "Erase"; }
    // Hex output makes the mouse message readable: MAKELPARAM(1, WM_MOUSEMOVE) arrives as mouse
    // 0x200 and is recorded as "SetCursor 200".
    void OnSetCursor(HWND, LPARAM, int mouse) override { last = Format("SetCursor %lx", mouse); }
    void OnGetMinMaxInfo(MINMAXINFO*) override { last = "MinMax"; }
    void OnKeyDown(WPARAM key, LPARAM) override { last = Format("KeyDown %ld", key); }
    void OnKeyUp(WPARAM key, LPARAM) override { last = Format("KeyUp %ld", key); }
    void OnSysKeyDown(WPARAM key, LPARAM) override { last = Format("SysKeyDown %ld", key); }
    void OnSysKeyUp(WPARAM key, LPARAM) override { last = Format("SysKeyUp %ld", key); }
    // The code is the notification in the high word of wParam, so EN_CHANGE (0x300) is recorded as
    // 768.
    void OnControlCommand(HWND, int id, int code) override {
        last = Format("Control %ld %ld", id, code);
    }
    // accelerator comes from a high word of 1 in wParam, so MAKEWPARAM(916, 1) gives "Menu 916 1".
    void OnMenuCommand(int id, bool accelerator) override {
        last = Format("Menu %ld %ld", id, accelerator);
    }
    void OnTimer(WPARAM id, LPARAM) override { last = Format("Timer %ld", id); }
    void OnHScroll(int code, int position, HWND) override {
        last = Format("HScroll %ld %ld", code, position);
    }
    void OnVScroll(int code, int position, HWND) override {
        last = Format("VScroll %ld %ld", code, position);
    }
    // The bool becomes the message result: event 7 answers 1 and event 8 answers 0 in the table
    // below.
    bool OnDeviceChange(WPARAM event, LPARAM) override {
        last = Format("Device %ld", event);
        return event == 7;
    }
    void OnDropFiles(HDROP) override { last = "Drop"; }

    std::string last;
};

TEST(WWindowTest, RoutesEachMessageToItsHandlerWithItsResult) {
    RoutingWindow* window = new RoutingWindow(10, 10, 100, 80);
    HWND self = window->Handle();
    const LPARAM control = reinterpret_cast<LPARAM>(self);
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        const char* handler;
        LRESULT result;
    };
    // Each row is message, arguments, expected record and expected result. WM_SIZE takes the
    // height from the high word (40). WM_HSCROLL splits wParam into code SB_THUMBTRACK (5) and
    // position 300. WM_ERASEBKGND answers 1 although its handler returns nothing.
    const Case cases[] = {
        {WM_CLOSE, 0, 0, "Close", 0},
        {WM_SIZE, 2, MAKELPARAM(30, 40), "Size 2 40", 0},
        {WM_ERASEBKGND, 0, 0, "Erase", 1},
        {WM_SETCURSOR, 0, MAKELPARAM(1, WM_MOUSEMOVE), "SetCursor 200", 0},
        {WM_GETMINMAXINFO, 0, 0, "MinMax", 0},
        {WM_KEYDOWN, 65, 0, "KeyDown 65", 0},
        {WM_KEYUP, 66, 0, "KeyUp 66", 0},
        {WM_SYSKEYDOWN, 67, 0, "SysKeyDown 67", 0},
        {WM_SYSKEYUP, 68, 0, "SysKeyUp 68", 0},
        {WM_COMMAND, MAKEWPARAM(2310, EN_CHANGE), control, "Control 2310 768", 0},
        {WM_COMMAND, MAKEWPARAM(915, 0), 0, "Menu 915 0", 0},
        {WM_COMMAND, MAKEWPARAM(916, 1), 0, "Menu 916 1", 0},
        {WM_TIMER, 5, 0, "Timer 5", 0},
        {WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 300), 0, "HScroll 5 300", 0},
        {WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0, "VScroll 1 0", 0},
        {WM_DEVICECHANGE, 7, 0, "Device 7", 1},
        {WM_DEVICECHANGE, 8, 0, "Device 8", 0},
        {WM_DROPFILES, 0, 0, "Drop", 0},
    };
    for (const Case& c : cases) {
        // Clearing first means a message that reaches no handler leaves the string empty and fails
        // the comparison.
        window->last.clear();
        EXPECT_EQ(c.result, SendMessageA(self, c.message, c.wParam, c.lParam)) << c.handler;
        EXPECT_EQ(c.handler, window->last);
    }
    // OnClose is overridden without destroying, so WM_CLOSE leaves the window alive.
    EXPECT_TRUE(IsWindow(self));
    delete window;
}

// Overrides only DefaultHandler, to see what the default handlers pass on.
class DefaultRecorder : public TestWindow {
  public:
    using TestWindow::TestWindow;
    // Outside recording, messages go to the base class, so creation and destruction run normally.
    // While recording, the arguments are captured and 77 returned to show whether the routing
    // passes that value back.
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (!recording) return TestWindow::DefaultHandler(message, wParam, lParam);
        seen = {message, wParam, lParam};
        ++calls;
        return 77;
    }
    bool recording = false;
    WMessageRecord seen{};
    int calls = 0;
};

// Each handler's default must call DefaultHandler exactly once, with the message as it arrived.
// The result column shows the routing fixes the answer for handled messages (0, or 1 for erase and
// device change). Only the unhandled WM_USER + 9 returns DefaultHandler's own 77.
TEST(WWindowTest, DefaultHandlersPassTheMessageOnAsItArrived) {
    DefaultRecorder* window = new DefaultRecorder(10, 10, 100, 80);
    HWND self = window->Handle();
    window->recording = true;
    const LPARAM control = reinterpret_cast<LPARAM>(self);
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
    };
    const Case cases[] = {
        {WM_KEYDOWN, 65, 0x001E0001, 0},
        {WM_KEYUP, 65, static_cast<LPARAM>(0xC01E0001), 0},
        {WM_SYSKEYDOWN, VK_MENU, 0x20380001, 0},
        {WM_SYSKEYUP, VK_MENU, static_cast<LPARAM>(0xE0380001), 0},
        {WM_SETCURSOR, static_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN), 0},
        {WM_COMMAND, MAKEWPARAM(2010, EN_KILLFOCUS), control, 0},
        {WM_TIMER, 9, 0, 0},
        {WM_ERASEBKGND, 0, 0, 1},
        {WM_DEVICECHANGE, 0x8000, 0x1234, 1},
        {WM_CLOSE, 0, 0, 0},
        {WM_USER + 9, 3, 4, 77},
    };
    for (const Case& c : cases) {
        window->calls = 0;
        EXPECT_EQ(c.result, SendMessageA(self, c.message, c.wParam, c.lParam)) << c.message;
        EXPECT_EQ(1, window->calls) << c.message;
        EXPECT_EQ(c.message, window->seen.message);
        EXPECT_EQ(c.wParam, window->seen.wParam) << c.message;
        EXPECT_EQ(c.lParam, window->seen.lParam) << c.message;
    }
    // A menu command has no default.
    window->calls = 0;
    // A zero lParam and a zero high word make this a menu command, which reaches no
    // DefaultHandler.
    SendMessageA(self, WM_COMMAND, MAKEWPARAM(10, 0), 0);
    EXPECT_EQ(0, window->calls);
    // Recording is switched off before deletion so the destruction messages reach the base
    // handler.
    window->recording = false;
    delete window;
}

// While a busy cursor is set, WM_SETCURSOR is answered 0 and that cursor shown without calling
// OnSetCursor; clearing it restores the handler call.
TEST(WWindowTest, BusyCursorIsShownWithoutAskingTheWindow) {
    RoutingWindow* window = new RoutingWindow(10, 10, 100, 80);
    HCURSOR busy = LoadCursorA(nullptr, IDC_WAIT);
    WWindow::SetBusyCursor(busy);
    EXPECT_EQ(
        0, SendMessageA(window->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window->Handle()),
                        MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ("", window->last);
    EXPECT_EQ(busy, GetCursor());
    WWindow::SetBusyCursor(nullptr);
    SendMessageA(window->Handle(), WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ("SetCursor 200", window->last);
    delete window;
}

// Throws from its handlers what the test asks for.
class ThrowingWindow : public TestWindow {
  public:
    using TestWindow::TestWindow;
    void OnKeyDown(WPARAM key, LPARAM) override { Throw(key); }
    void OnEraseBackground(HDC) override { Throw(3); }
    bool OnDeviceChange(WPARAM, LPARAM) override {
        Throw(4);
        return true;
    }
    // The kind picks the error: 1 a cancellation, 2 a system error carrying ERROR_ACCESS_DENIED, 3
    // a bad-access error, anything else a non-framework std::runtime_error.
    static void Throw(WPARAM kind) {
        switch (kind) {
            case 1:
                throw XError(XError::kCancelled);
            case 2:
                throw WError(WError::kSystem, ERROR_ACCESS_DENIED);
            case 3:
                throw XError(XError::kBadAccess);
            default:
                throw std::runtime_error("not a framework error");
        }
    }
};

// Every throwing handler makes the message answer 0, even erase, which otherwise answers 1. The
// reported codes follow the sends in order: keys 1, 2 and 9, then erase, then device change, whose
// std::runtime_error becomes kGeneric. A system error is reported by its system code.
TEST(WWindowTest, AnErrorEscapingAHandlerIsReportedAndTheMessageAnswersZero) {
    ThrowingWindow* window = new ThrowingWindow(10, 10, 100, 80);
    HWND self = window->Handle();
    EXPECT_EQ(0, SendMessageA(self, WM_KEYDOWN, 1, 0));
    EXPECT_EQ(0, SendMessageA(self, WM_KEYDOWN, 2, 0));
    EXPECT_EQ(0, SendMessageA(self, WM_KEYDOWN, 9, 0));
    EXPECT_EQ(0, SendMessageA(self, WM_ERASEBKGND, 0, 0));  // 1 without the error
    EXPECT_EQ(0, SendMessageA(self, WM_DEVICECHANGE, 0, 0));
    // A cancellation escaping a handler is reported too; anything that is not
    // a framework error becomes the generic one.
    const std::vector<int32_t> expected = {XError::kCancelled, ERROR_ACCESS_DENIED,
                                           XError::kGeneric, XError::kBadAccess, XError::kGeneric};
    EXPECT_EQ(expected, window->reported);
    EXPECT_TRUE(IsWindow(self));
    delete window;
}

// OnCreate throws or refuses, as asked.
class FailingCreation : public TestWindow {
  public:
    // The inherited counter is set before Create because the test expects the object freed exactly
    // once when creation fails inside Create.
    FailingCreation(bool throws, DeleteCounter* deleted) : throws(throws) {
        counter = deleted;
        EnsureFramework();
        Create(nullptr, "kelpmill-failing-creation", 0, 0, 50, 50, nullptr, WS_POPUP, 0, nullptr);
    }
    // created counts each OnCreate call. Returning -1 refuses creation the way a WM_CREATE answer
    // of -1 does; throwing fails it with an error instead.
    LRESULT OnCreate(CREATESTRUCTA*) override {
        ++created;
        if (throws) throw XError(XError::kBadAccess);
        return -1;
    }
    // Records instead of showing anything, so the test can prove a creation failure is not
    // reported but thrown.
    void ReportError(const XError& error) override { reportedCodes.push_back(error.code); }

    bool throws;
    static int created;
    static std::vector<int32_t> reportedCodes;
};
int FailingCreation::created = 0;
std::vector<int32_t> FailingCreation::reportedCodes;

// Both the throwing and the refusing path must reach the creator as an exception, run OnCreate
// once, free the object once and leave no window of that title.
TEST(WWindowTest, AFailedCreationThrowsToTheCreatorAndFreesTheObjectOnce) {
    for (bool throws : {true, false}) {
        DeleteCounter deleted;
        FailingCreation::created = 0;
        FailingCreation::reportedCodes.clear();
        int32_t code = -1;
        try {
            new FailingCreation(throws, &deleted);
        } catch (const XError& error) {
            code = error.code;
        }
        EXPECT_EQ(1, FailingCreation::created);
        if (throws) {
            EXPECT_EQ(XError::kBadAccess, code);
        }
        EXPECT_NE(-1, code) << "refused creation must not look like success";
        // The creator gets the error; no box is shown for it.
        EXPECT_TRUE(FailingCreation::reportedCodes.empty());
        EXPECT_EQ(1, deleted.count);
        EXPECT_EQ(nullptr, FindWindowA(WWindowClass::kName, "kelpmill-failing-creation"));
    }
}

// Covers the three ways a window ends: destroyed by the system, closed through the default
// WM_CLOSE, and deleted by the program. Each must raise the shared count by exactly one.
TEST(WWindowTest, EachWindowDeletesItsObjectExactlyOnce) {
    DeleteCounter deleted;
    // Destroyed by the system.
    TestWindow* window = new TestWindow(10, 10, 100, 80, &deleted);
    HWND self = window->Handle();
    EXPECT_EQ(window, WWindow::FromHandle(self));
    DestroyWindow(self);
    EXPECT_EQ(1, deleted.count);
    EXPECT_EQ(nullptr, WWindow::FromHandle(self));

    // Closed: the default close destroys the window.
    window = new TestWindow(10, 10, 100, 80, &deleted);
    SendMessageA(window->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(2, deleted.count);

    // Deleted by the program.
    window = new TestWindow(10, 10, 100, 80, &deleted);
    self = window->Handle();
    delete window;
    EXPECT_FALSE(IsWindow(self));
    EXPECT_EQ(3, deleted.count);

    // A parent takes its children along, whichever way it goes.
    for (bool byProgram : {false, true}) {
        DeleteCounter family;
        TestWindow* parent = new TestWindow(10, 10, 200, 200, &family);
        // Only the child's handle is kept, as the grandchild's parent; the objects are freed by
        // the framework and need no pointer here.
        HWND child = (new TestWindow(0, 0, 20, 20, &family, parent->Handle(), WS_CHILD))->Handle();
        new TestWindow(30, 0, 20, 20, &family, child, WS_CHILD);
        if (byProgram) {
            delete parent;
        } else {
            DestroyWindow(parent->Handle());
        }
        EXPECT_EQ(3, family.count);
    }
}

// Destroys its own window inside a handler and goes on using itself.
class SelfDestroying : public TestWindow {
  public:
    using TestWindow::TestWindow;
    // DestroyWindow runs inside the handler; the count still at zero shows the object survives it,
    // and the member written afterwards must still be valid memory.
    void OnKeyDown(WPARAM, LPARAM) override {
        DestroyWindow(Handle());
        aliveAfterDestroy = counter->count == 0;
        lineStep = 42;
        stepAfterDestroy = lineStep;
    }
    static bool aliveAfterDestroy;
    static int stepAfterDestroy;
};
bool SelfDestroying::aliveAfterDestroy = false;
int SelfDestroying::stepAfterDestroy = 0;

// After SendMessageA returns, the deferred deletion has happened once and the handle is gone.
TEST(WWindowTest, AnObjectDestroyedInsideItsOwnHandlerLivesUntilTheHandlerEnds) {
    DeleteCounter deleted;
    SelfDestroying* window = new SelfDestroying(10, 10, 100, 80, &deleted);
    HWND self = window->Handle();
    SendMessageA(self, WM_KEYDOWN, 1, 0);
    EXPECT_TRUE(SelfDestroying::aliveAfterDestroy);
    EXPECT_EQ(42, SelfDestroying::stepAfterDestroy);
    EXPECT_EQ(1, deleted.count);
    EXPECT_FALSE(IsWindow(self));
}

// Windows of the framework class made without an object must fall back to the system default:
// WM_SETTEXT still sets the text.
TEST(WWindowTest, AWindowWithoutAnObjectGetsTheSystemDefault) {
    EnsureFramework();
    int stranger = 5;
    // Framework-class windows made by the raw wrapper, one with a creation
    // parameter that is not a window object, are not bound.
    for (void* parameter : {static_cast<void*>(nullptr), static_cast<void*>(&stranger)}) {
        // The creation parameter is either null or a pointer to an int, neither of which is a
        // window object.
        HWND raw = WWindow::CreateWindow(WWindowClass::kName, "raw", nullptr, 0, 0, 30, 30,
                                         WS_POPUP, 0, nullptr, parameter);
        EXPECT_EQ(nullptr, WWindow::FromHandle(raw));
        EXPECT_TRUE(SendMessageA(raw, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("plain")));
        char text[16] = {};
        GetWindowTextA(raw, text, sizeof text);
        EXPECT_STREQ("plain", text);
        // A value that some other code keeps in the window is not an object.
        SetWindowLongPtrA(raw, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&stranger));
        EXPECT_EQ(nullptr, WWindow::FromHandle(raw));
        DestroyWindow(raw);
    }
    EXPECT_EQ(nullptr, WWindow::FromHandle(nullptr));
}

// Records OnScrolled.
class ScrollingWindow : public TestWindow {
  public:
    // Both scroll styles give the window its own vertical and horizontal bars for the SB_VERT and
    // SB_HORZ cases.
    ScrollingWindow()
        : TestWindow(10, 10, 200, 200, nullptr, nullptr, WS_POPUP | WS_VSCROLL | WS_HSCROLL) {}
    void OnScrolled(int code, int position, HWND window, int bar) override {
        ++scrolled;
        lastCode = code;
        lastPosition = position;
        lastWindow = window;
        lastBar = bar;
    }
    int scrolled = 0, lastCode = -1, lastPosition = -1, lastBar = -1;
    HWND lastWindow = nullptr;
};

// GetScrollState fills four out-values; only the position is read here.
int32_t Position(HWND window, int bar) {
    int32_t maximum, page, position, track;
    WWindow::GetScrollState(window, bar, maximum, page, position, track);
    return position;
}

// With range 0..100 and page 10, the highest position is 100 - 10 + 1 = 91. PAGEDOWN from 85
// clamps to 91 and PAGEUP from 10 stops at 0. The line step scales line moves: LINEDOWN from 10
// with step 5 gives 15.
TEST(WWindowTest, ScrollMovesByTheRequestAndTellsOnlyRealMoves) {
    ScrollingWindow* window = new ScrollingWindow;
    HWND self = window->Handle();
    HWND bar = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | SBS_HORZ, 0, 0, 100, 15, self,
                               nullptr, nullptr, nullptr);
    // Range 0..100 with a page of 10: positions 0..91.
    struct Case {
        UINT message;
        int code;
        int32_t start;
        int32_t step;
        int32_t expected;
    };
    const Case cases[] = {
        {WM_VSCROLL, SB_LINEUP, 10, 1, 9},      {WM_VSCROLL, SB_LINEDOWN, 10, 1, 11},
        {WM_VSCROLL, SB_LINEDOWN, 10, 5, 15},   {WM_VSCROLL, SB_PAGEUP, 10, 1, 0},
        {WM_VSCROLL, SB_PAGEDOWN, 10, 1, 20},   {WM_VSCROLL, SB_PAGEDOWN, 85, 1, 91},
        {WM_VSCROLL, SB_TOP, 10, 1, 9},         {WM_VSCROLL, SB_BOTTOM, 10, 1, 11},
        {WM_VSCROLL, SB_THUMBTRACK, 10, 1, 10}, {WM_VSCROLL, SB_THUMBPOSITION, 10, 1, 10},
        {WM_VSCROLL, SB_ENDSCROLL, 10, 1, 10},  {WM_VSCROLL, SB_LINEUP, 0, 1, 0},
        {WM_VSCROLL, SB_LINEDOWN, 91, 1, 91},   {WM_VSCROLL, SB_TOP, 0, 1, 0},
        {WM_HSCROLL, SB_LINEDOWN, 10, 1, 11},   {WM_HSCROLL, SB_PAGEUP, 5, 1, 0},
    };
    // The table runs twice: on the window's own bars, then on a separate scroll-bar control passed
    // in lParam, which switches the bar kind to SB_CTL.
    for (bool control : {false, true}) {
        for (const Case& c : cases) {
            HWND target = control ? bar : self;
            int barKind = control ? SB_CTL : (c.message == WM_VSCROLL ? SB_VERT : SB_HORZ);
            WWindow::SetScrollState(target, barKind, SIF_RANGE | SIF_PAGE | SIF_POS, 100, 10,
                                    c.start);
            window->SetLineStep(c.step);
            window->scrolled = 0;
            // The message's own position is not used; thumbs follow the
            // track position, which is the position outside a drag.
            SendMessageA(self, c.message, MAKEWPARAM(c.code, 50),
                         control ? reinterpret_cast<LPARAM>(bar) : 0);
            const std::string label =
                Format("code %ld start %ld control %ld", c.code, c.start, control);
            EXPECT_EQ(c.expected, Position(target, barKind)) << label;
            // OnScrolled must fire only when the position changed; LINEUP at 0 or LINEDOWN at 91
            // moves nothing and calls nothing.
            EXPECT_EQ(c.expected != c.start ? 1 : 0, window->scrolled) << label;
            if (window->scrolled) {
                EXPECT_EQ(c.code, window->lastCode);
                EXPECT_EQ(c.expected, window->lastPosition);
                EXPECT_EQ(target, window->lastWindow);
                EXPECT_EQ(barKind, window->lastBar);
            }
        }
    }
    delete window;
}

// A zero size leaves that coordinate as the system supplied it: (640, 0) replaces only the minimum
// width and (0, 900) only the maximum height.
TEST(WWindowTest, SizeLimitsReplaceOnlyWhatIsSet) {
    TestWindow* window = new TestWindow(10, 10, 100, 80);
    auto query = [&] {
        MINMAXINFO info{};
        info.ptMinTrackSize = {11, 12};
        info.ptMaxTrackSize = {13, 14};
        SendMessageA(window->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        return info;
    };
    MINMAXINFO info = query();
    EXPECT_EQ(11, info.ptMinTrackSize.x);
    EXPECT_EQ(12, info.ptMinTrackSize.y);
    EXPECT_EQ(13, info.ptMaxTrackSize.x);
    EXPECT_EQ(14, info.ptMaxTrackSize.y);
    window->SetMinimumSize(640, 0);
    window->SetMaximumSize(0, 900);
    info = query();
    EXPECT_EQ(640, info.ptMinTrackSize.x);
    EXPECT_EQ(12, info.ptMinTrackSize.y);
    EXPECT_EQ(13, info.ptMaxTrackSize.x);
    EXPECT_EQ(900, info.ptMaxTrackSize.y);
    delete window;
}

class BoundsWatcher : public TestWindow {
  public:
    using TestWindow::TestWindow;
    // Counts bound changes so the centring test can require exactly one per CenterOver.
    void OnBoundsChanged() override { ++changes; }
    int changes = 0;
};

// The expected corner is (over.left + over.right - width) >> 1: (0 + 1024 - 101) >> 1 = 461 and (0
// + 768 - 51) >> 1 = 358. For the negative case (-301 + 0 - 100) >> 1 = -201 and (-101 + 0 - 100)
// >> 1 = -101.
TEST(WWindowTest, CenterOverHalvesTheDifferenceRoundingDown) {
    struct Case {
        RECT over;
        int width, height;
        int left, top;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, 101, 51, 461, 358},
        {{100, 50, 300, 150}, 200, 100, 100, 50},
        {{-301, -101, 0, 0}, 100, 100, -201, -101},  // -200.5 and -100.5 round down
    };
    for (const Case& c : cases) {
        TestWindow* over = new TestWindow(c.over.left, c.over.top, c.over.right - c.over.left,
                                          c.over.bottom - c.over.top);
        // The window starts at (7, 9), away from every expected corner, so each CenterOver really
        // moves it.
        BoundsWatcher* window = new BoundsWatcher(7, 9, c.width, c.height);
        window->CenterOver(over->Handle());
        RECT r;
        GetWindowRect(window->Handle(), &r);
        EXPECT_EQ(c.left, r.left);
        EXPECT_EQ(c.top, r.top);
        EXPECT_EQ(c.width, r.right - r.left);
        EXPECT_EQ(c.height, r.bottom - r.top);
        EXPECT_EQ(1, window->changes);
        delete window;
        delete over;
    }
    // No window: the desktop.
    BoundsWatcher* window = new BoundsWatcher(7, 9, 101, 51);
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    // A null window centres over the desktop's window rectangle with the same halving.
    window->CenterOver(nullptr);
    RECT r;
    GetWindowRect(window->Handle(), &r);
    EXPECT_EQ((desktop.left + desktop.right - 101) >> 1, r.left);
    EXPECT_EQ((desktop.top + desktop.bottom - 51) >> 1, r.top);
    delete window;
}

// Registering again after EnsureFramework must not throw. The class must use WWindow::WindowProc
// with 4 extra window bytes, and ActivateExisting must find a window by title only while it
// exists.
TEST(WWindowTest, ClassRegistersOnceAndFindsRunningWindows) {
    EnsureFramework();
    EXPECT_NO_THROW(WWindowClass::Register());
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetClassInfoExA(WWindow::GetInstance(), WWindowClass::kName, &info));
    EXPECT_EQ(WWindow::WindowProc, info.lpfnWndProc);
    EXPECT_EQ(4, info.cbWndExtra);
    TestWindow* window = new TestWindow(10, 10, 50, 50);
    window->SetText("kelpmill-single");
    EXPECT_TRUE(WWindowClass::ActivateExisting("kelpmill-single"));
    EXPECT_FALSE(WWindowClass::ActivateExisting("kelpmill-nobody"));
    delete window;
    EXPECT_FALSE(WWindowClass::ActivateExisting("kelpmill-single"));
}

// GetText must replace stale content, here with the window's empty title, and bring 300 characters
// back whole.
TEST(WWindowTest, TextRoundTripsAtAnyLength) {
    TestWindow* window = new TestWindow(10, 10, 50, 50);
    XString text("stale");
    window->GetText(text);
    EXPECT_EQ(0, text.Length());
    const std::string longText(300, 'k');
    window->SetText(longText.c_str());
    window->GetText(text);
    EXPECT_EQ(longText, std::string(text.CStr(), text.Length()));
    delete window;
}

// Each wrapper turns a failing system call into a WError: menu 31999 is absent and the class name
// is never registered.
TEST(WWindowTest, WrappersThrowTheSystemError) {
    EnsureFramework();
    TestWindow* window = new TestWindow(10, 10, 50, 50);
    EXPECT_NO_THROW(window->SetTimer(3, 1000, nullptr));
    EXPECT_NO_THROW(window->KillTimer(3));
    EXPECT_THROW(WWindow::LoadMenu(31999), WError);
    EXPECT_THROW(WWindow::CreateWindow("kelpmill-no-such-class", "", nullptr, 0, 0, 1, 1, WS_POPUP,
                                       0, nullptr, nullptr),
                 WError);
    EXPECT_THROW(
        window->Create("kelpmill-no-such-class", "", 0, 0, 1, 1, nullptr, WS_POPUP, 0, nullptr),
        WError);
    delete window;
}

}  // namespace

namespace {

// A window whose timer and paint handling fail, and whose report, like a
// message box, keeps dispatching messages for a while.
class FailingAgain : public TestWindow {
  public:
    using TestWindow::TestWindow;
    // Each tick is counted and then fails, so every timer message dispatched produces an error.
    void OnTimer(WPARAM, LPARAM) override {
        ++ticks;
        throw XError(XError::kGeneric);
    }
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Throwing on WM_PAINT leaves validation of the update region to the framework's error
        // handling.
        if (message == WM_PAINT) throw XError(XError::kBadAccess);
        return TestWindow::DefaultHandler(message, wParam, lParam);
    }
    // Like a modal box, the report keeps dispatching messages for 100 ms, so more timer errors
    // arrive while it is open.
    void ReportError(const XError& error) override {
        TestWindow::ReportError(error);
        const DWORD end = GetTickCount() + 100;
        while (GetTickCount() < end) {
            MSG msg;
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
    }
    int ticks = 0;
};

TEST(WWindowTest, ErrorsDuringAReportAreNotStackedAndFailedPaintsAreNotRepeated) {
    FailingAgain* window = new FailingAgain(10, 10, 100, 80);
    // A 1 ms timer keeps WM_TIMER messages queued for the report's pump to dispatch.
    window->SetTimer(1, 1, nullptr);
    SendMessageA(window->Handle(), WM_TIMER, 1, 0);
    window->KillTimer(1);
    // Several ticks ran, yet only one error was reported: errors raised while a report is open are
    // not reported on top of it.
    EXPECT_GT(window->ticks, 2);
    EXPECT_EQ(std::vector<int32_t>{XError::kGeneric}, window->reported);

    window->reported.clear();
    InvalidateRect(window->Handle(), nullptr, FALSE);
    EXPECT_EQ(0, SendMessageA(window->Handle(), WM_PAINT, 0, 0));
    // No update region remains after the failed paint, so the system does not send WM_PAINT again
    // and again.
    EXPECT_FALSE(GetUpdateRect(window->Handle(), nullptr, FALSE));
    EXPECT_EQ(std::vector<int32_t>{XError::kBadAccess}, window->reported);
    delete window;
}

}  // namespace
