#include "WinTestSupport.h"

#include "framework/win/WWindowClass.h"

void EnsureFramework() {
    static bool done = false;
    if (done) return;
    WWindow::SetInstance(GetModuleHandleA(nullptr), nullptr, "", SW_SHOW);
    WWindowClass::Register();
    done = true;
}

void DrainMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

TestWindow::TestWindow(int x, int y, int width, int height, DeleteCounter* counter, HWND parent,
                       DWORD style)
    : counter(counter) {
    EnsureFramework();
    Create(nullptr, "", x, y, width, height, parent, style, 0, nullptr);
}

TestWindow::~TestWindow() {
    if (counter) ++counter->count;
}

RECT ChildRect(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}
