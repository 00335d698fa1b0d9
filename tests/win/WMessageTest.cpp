#include <gtest/gtest.h>

#include <vector>

#include "WinTestSupport.h"
#include "framework/win/WControl.h"
#include "framework/win/WMessage.h"

namespace {

const UINT kNote = WM_USER + 40;

// Ends a main loop that would otherwise wait for ever, should the quit
// message it expects go missing.
class QuitGuard {
  public:
    QuitGuard() : timer(SetTimer(nullptr, 0, 5000, Expire)) {}
    ~QuitGuard() { KillTimer(nullptr, timer); }

  private:
    static void CALLBACK Expire(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(-999); }
    UINT_PTR timer;
};

// Records the notes it receives, in order.
class NoteWindow : public TestWindow {
  public:
    using TestWindow::TestWindow;
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kNote) notes.push_back(static_cast<int>(wParam));
        return TestWindow::DefaultHandler(message, wParam, lParam);
    }
    void OnKeyDown(WPARAM key, LPARAM) override { keys.push_back(static_cast<int>(key)); }
    std::vector<int> notes;
    std::vector<int> keys;
};

TEST(WMessageTest, PumpOnAnEmptyQueueReturnsAtOnce) {
    EnsureFramework();
    DrainMessages();
    WMessage pump(nullptr, nullptr, nullptr);
    EXPECT_TRUE(pump.PumpPending());
    EXPECT_FALSE(pump.pending);
}

TEST(WMessageTest, PumpStopsAtTheQuitMessageAfterWhatCameBefore) {
    DrainMessages();
    NoteWindow* window = new NoteWindow(10, 10, 50, 50);
    window->Post(kNote, 1, 0);
    window->Post(kNote, 2, 0);
    PostQuitMessage(23);
    window->Post(kNote, 3, 0);
    WMessage pump(nullptr, nullptr, nullptr);
    EXPECT_FALSE(pump.PumpPending());
    EXPECT_EQ(23, pump.exitCode);
    // Posted messages come before the quit message, whenever it was posted.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), window->notes);

    // The quit message taken by the pump still ends the main loop.
    WMessage loop(nullptr, nullptr, nullptr);
    QuitGuard guard;
    EXPECT_FALSE(loop.Run());
    EXPECT_EQ(23, loop.exitCode);
    delete window;
}

TEST(WMessageTest, RunProcessesUntilQuitAndKeepsItsCode) {
    DrainMessages();
    NoteWindow* window = new NoteWindow(10, 10, 50, 50);
    window->Post(kNote, 4, 0);
    window->Post(kNote, 5, 0);
    PostQuitMessage(-7);
    WMessage loop(nullptr, nullptr, nullptr);
    QuitGuard guard;
    EXPECT_FALSE(loop.Run());
    EXPECT_EQ(-7, loop.exitCode);
    EXPECT_EQ((std::vector<int>{4, 5}), window->notes);
    delete window;
}

TEST(WMessageTest, AMessageTheDialogStepConsumesIsNotDispatchedAgain) {
    DrainMessages();
    TestWindow* dialog = new TestWindow(10, 10, 200, 200);
    NoteWindow* inside = new NoteWindow(10, 10, 50, 50, nullptr, dialog->Handle(),
                                        WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    for (bool withDialog : {false, true}) {
        DrainMessages();
        inside->notes.clear();
        inside->keys.clear();
        WMessage steps(withDialog ? dialog->Handle() : nullptr, nullptr, nullptr);
        // A Tab key is dialog navigation, taken by the dialog step.
        PostMessageA(inside->Handle(), WM_KEYDOWN, VK_TAB, 0x000F0001);
        // A plain message is dispatched by the dialog step itself.
        inside->Post(kNote, 8, 0);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(steps.Peek(nullptr, 0, 0, PM_REMOVE));
            steps.Process();
            EXPECT_FALSE(steps.pending);
        }
        EXPECT_EQ(std::vector<int>{8}, inside->notes) << withDialog;
        EXPECT_EQ(withDialog ? std::vector<int>{} : std::vector<int>{VK_TAB}, inside->keys);
    }
    delete dialog;
}

TEST(WMessageTest, StepsWithNothingPendingDoNothing) {
    DrainMessages();
    WMessage steps(nullptr, nullptr, nullptr);
    EXPECT_TRUE(steps.TranslateAccelerators(nullptr, nullptr));
    EXPECT_TRUE(steps.DialogMessage(nullptr));
    EXPECT_TRUE(steps.Dispatch());
    // A quit message taken by Peek leaves pending as it was.
    PostQuitMessage(2);
    EXPECT_TRUE(steps.Peek(nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(steps.pending);
    EXPECT_EQ(2, steps.exitCode);
}

}  // namespace

namespace {

// Counts the wheel messages that reach it.
class WheelWindow : public TestWindow {
  public:
    using TestWindow::TestWindow;
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) ++wheels;
        return TestWindow::DefaultHandler(message, wParam, lParam);
    }
    int wheels = 0;
};

TEST(WMessageTest, TheWheelGoesToTheFrameworkControlUnderThePointer) {
    EnsureFramework();
    DrainMessages();
    WheelWindow* top = new WheelWindow(0, 0, 300, 200);
    ShowWindow(top->Handle(), SW_SHOW);
    auto* picture =
        new WheelWindow(10, 10, 100, 100, nullptr, top->Handle(), WS_CHILD | WS_VISIBLE);
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 150, 10, 100, 20,
                                top->Handle(), nullptr, nullptr, nullptr);
    DrainMessages();
    SetFocus(edit);

    // Turned over the control, the wheel reaches it although the edit has the focus.
    auto turn = [&](int x, int y, UINT message) {
        POINT point{x, y};
        ClientToScreen(top->Handle(), &point);
        PostMessageA(edit, message, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                     MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
        WMessage pump(top->Handle(), nullptr, nullptr);
        pump.PumpPending();
    };
    turn(50, 50, WM_MOUSEWHEEL);
    turn(60, 60, WM_MOUSEHWHEEL);
    EXPECT_EQ(picture->wheels, 2);
    // Over the edit or the bare window it stays where the system sent it.
    turn(200, 15, WM_MOUSEWHEEL);
    turn(200, 150, WM_MOUSEWHEEL);
    EXPECT_EQ(picture->wheels, 2);
    // A window kept from input gets nothing.
    EnableWindow(top->Handle(), FALSE);
    turn(50, 50, WM_MOUSEWHEEL);
    EXPECT_EQ(picture->wheels, 2);
    delete top;
    DrainMessages();
}

}  // namespace
