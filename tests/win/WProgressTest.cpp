#include <gtest/gtest.h>

#include "WinTestSupport.h"
#include "framework/XError.h"
#include "framework/XProgress.h"
#include "framework/win/WMessage.h"
#include "framework/win/WProgress.h"

namespace {

// A progress whose clock the test sets.
class ClockedProgress : public WProgress {
  public:
    ClockedProgress(const char* title, uint8_t mode, bool cancellable, HWND owner)
        : WProgress(title, mode, cancellable, owner) {}
    int32_t Now() override { return now; }
    HWND Dialog() const { return Handle(); }
    int32_t now = 0;
};

// An owner window for the progress, active. It stays hidden: hiding a shown
// window costs seconds under a display without a window manager.
struct Owner {
    Owner() : window(new TestWindow(40, 40, 300, 200, nullptr, nullptr, WS_POPUP)) {
        SetActiveWindow(window->Handle());
        DrainMessages();
    }
    ~Owner() { delete window; }
    HWND Handle() const { return window->Handle(); }
    TestWindow* window;
};

// The error code of an update, or -1 when it raised nothing.
int UpdateCode() {
    try {
        ProgressUpdate();
    } catch (const XError& error) {
        return error.code;
    }
    return -1;
}

// Updates for up to a second, long enough for the dialog's next service;
// the first error code, or -1.
int UpdateUntilError() {
    for (int i = 0; i < 100; ++i) {
        const int code = UpdateCode();
        if (code != -1) return code;
        Sleep(10);
    }
    return -1;
}

// Escape held down (or released) in this thread's keyboard state.
void HoldEscape(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_ESCAPE] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

TEST(WProgressTest, StaysHiddenUntilTheShowRuleOpensIt) {
    EnsureFramework();
    Owner owner;
    ClockedProgress progress("\x83\x65\x83\x58\x83\x67", XProgress::kAuto, true, owner.Handle());
    HWND dialog = progress.Dialog();
    EXPECT_EQ(&progress, XProgress::Current());
    EXPECT_FALSE(IsWindowVisible(dialog));
    // The system adds WS_CLIPSIBLINGS to every top-level window.
    EXPECT_EQ(WS_POPUP | WS_CAPTION,
              static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)) & ~WS_CLIPSIBLINGS);
    EXPECT_FALSE(IsWindowEnabled(owner.Handle()));
    EXPECT_EQ(LoadCursorA(nullptr, IDC_WAIT), WWindow::GetBusyCursor());
    RECT bar;
    GetClientRect(GetDlgItem(dialog, 1020), &bar);
    EXPECT_EQ(bar.right - bar.left, progress.Scale());
    EXPECT_GT(progress.Scale(), 0);

    ProgressBegin(10);
    progress.now = 100;
    for (int i = 0; i < 5; ++i) ProgressStep();  // half done, 200 ms projected
    progress.now = 6000;
    ProgressStep();  // 60 %, exactly 10 s projected: still short work
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_FALSE(progress.IsShown());

    progress.now = 6001;
    ProgressUpdate();  // projected just over 10 s
    EXPECT_TRUE(progress.IsShown());
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(nullptr, WWindow::GetBusyCursor());
    char caption[32] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ("\x83\x65\x83\x58\x83\x67", caption);  // "テスト"
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)));
    HWND barWindow = GetDlgItem(dialog, 1020);
    EXPECT_EQ(progress.Scale(), SendMessageA(barWindow, PBM_GETRANGE, FALSE, 0));
    EXPECT_EQ(progress.Scale() * 6 / 10, SendMessageA(barWindow, PBM_GETPOS, 0, 0));
}

TEST(WProgressTest, NeverModeStaysHiddenAndAlwaysModeOpensAtOnce) {
    EnsureFramework();
    Owner owner;
    {
        ClockedProgress progress("", XProgress::kNever, false, owner.Handle());
        progress.now = 50000;
        ProgressBegin(2);
        ProgressStep();
        EXPECT_FALSE(IsWindowVisible(progress.Dialog()));
    }
    {
        ClockedProgress progress("", XProgress::kAlways, false, owner.Handle());
        ProgressBegin(2);
        EXPECT_TRUE(IsWindowVisible(progress.Dialog()));
        // Work that cannot be cancelled shows a disabled Cancel button.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(progress.Dialog(), IDCANCEL)));
    }
}

TEST(WProgressTest, OwnerAndCursorComeBackAlsoWhenTheWorkFails) {
    EnsureFramework();
    Owner owner;
    HWND dialog = nullptr;
    try {
        StProgress holder(new WProgress("", XProgress::kAlways, true, owner.Handle()));
        dialog = static_cast<WProgress*>(holder.Get())->Handle();
        ProgressBegin(4);
        EXPECT_FALSE(IsWindowEnabled(owner.Handle()));
        XError::Throw(XError::kGeneric);
    } catch (const XError& error) {
        EXPECT_EQ(XError::kGeneric, error.code);
    }
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
    EXPECT_EQ(nullptr, WWindow::GetBusyCursor());
    EXPECT_EQ(nullptr, XProgress::Current());
    EXPECT_FALSE(IsWindow(dialog));
}

TEST(WProgressTest, CancelButtonCancelsAtTheNextUpdate) {
    EnsureFramework();
    Owner owner;
    StProgress holder(new WProgress("", XProgress::kNever, true, owner.Handle()));
    auto* progress = static_cast<WProgress*>(holder.Get());
    ProgressBegin(100);
    EXPECT_EQ(-1, UpdateCode());
    // The click waits in the queue until an update pumps it.
    PostMessageA(GetDlgItem(progress->Handle(), IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_EQ(XError::kCancelled, UpdateUntilError());
    EXPECT_TRUE(progress->IsCancelRequested());
    // Once asked for, every later update cancels at once.
    EXPECT_EQ(XError::kCancelled, UpdateCode());
}

TEST(WProgressTest, EscapeCancelsOnlyCancellableWork) {
    EnsureFramework();
    Owner owner;
    ASSERT_EQ(owner.Handle(), GetActiveWindow());
    struct Case {
        const char* name;
        bool cancellable;
        bool
            inDialog;  // the key reaches the dialog, otherwise it is held while the owner is active
        int expected;
    };
    const Case cases[] = {
        {"held, cancellable", true, false, XError::kCancelled},
        {"held, not cancellable", false, false, -1},
        {"in the dialog, cancellable", true, true, XError::kCancelled},
        {"in the dialog, not cancellable", false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Still hidden: Escape works before the dialog shows.
        StProgress holder(new WProgress("", XProgress::kNever, c.cancellable, owner.Handle()));
        ProgressBegin(10);
        int code;
        if (c.inDialog) {
            HWND dialog = static_cast<WProgress*>(holder.Get())->Handle();
            PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
            code = UpdateUntilError();
        } else {
            HoldEscape(true);
            code = UpdateUntilError();
            HoldEscape(false);
        }
        EXPECT_EQ(c.expected, code);
    }
}

TEST(WProgressTest, NestedProgressMakesTheOuterOneCurrentAgain) {
    EnsureFramework();
    Owner owner;
    WProgress* outer = new WProgress("", XProgress::kNever, true, owner.Handle());
    {
        StProgress inner(new WProgress("", XProgress::kNever, true, owner.Handle()));
        EXPECT_EQ(inner.Get(), XProgress::Current());
    }
    EXPECT_EQ(outer, XProgress::Current());
    // The outer work still runs, so its owner stays disabled.
    EXPECT_FALSE(IsWindowEnabled(owner.Handle()));
    delete outer;
    EXPECT_EQ(nullptr, XProgress::Current());
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
}

TEST(WProgressTest, PumpConsumesAQuitMessage) {
    EnsureFramework();
    Owner owner;
    {
        StProgress holder(new WProgress("", XProgress::kNever, true, owner.Handle()));
        PostQuitMessage(5);
        EXPECT_EQ(-1, UpdateCode());
        MSG msg;
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    }
    // The main loop may still be told of the quit taken above; a quit posted
    // now lets a loop end either way, and none is left behind.
    PostQuitMessage(5);
    WMessage loop(nullptr, nullptr, nullptr);
    loop.Run();
    MSG msg;
    PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

}  // namespace
