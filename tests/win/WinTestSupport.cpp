/*
 * Helpers for Windows tests. EnsureFramework sets the instance and registers the framework class
 * once per process, and the TestWindow constructor calls it before Create, so a test may make its
 * first window without any setup of its own. DrainMessages dispatches whatever is queued.
 * MemoryCanvas owns a memory context with its own bitmap for reading back drawing. ChildRect and
 * MakeDrop build parent-relative rectangles and shell-style file drops.
 */
#include "WinTestSupport.h"

#include <cstring>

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
        // A queued quit is dropped rather than ending the loop, so the remaining messages still
        // get dispatched.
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
    // The counter is optional and stays null unless a test passes one.
    if (counter) ++counter->count;
}

MemoryCanvas::MemoryCanvas(int width, int height, int stockBrush) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    // The previous object is kept so the destructor can select it back before deleting the bitmap.
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(stockBrush)));
}

MemoryCanvas::~MemoryCanvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

RECT ChildRect(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    // The rectangle is mapped as its two corner points.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

namespace {

// The shell's drop header (DROPFILES), which the lean system headers leave out.
struct DropHeader {
    DWORD pFiles;  // offset of the first name
    POINT pt;
    BOOL fNC;
    BOOL fWide;
};

}  // namespace

HDROP MakeDrop(const std::vector<std::string>& names) {
    // The extra byte is the final terminator after the last name; GHND zeroes the block, which
    // also clears pt and fNC. For the names "a" and "bc", the size is 20 + 2 + 3 + 1 = 26 bytes.
    size_t size = sizeof(DropHeader) + 1;
    for (const std::string& name : names) size += name.size() + 1;
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* header = static_cast<DropHeader*>(GlobalLock(memory));
    header->pFiles = sizeof(DropHeader);
    header->fWide = FALSE;
    char* text = reinterpret_cast<char*>(header) + sizeof(DropHeader);
    for (const std::string& name : names) {
        std::memcpy(text, name.c_str(), name.size() + 1);
        text += name.size() + 1;
    }
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}
