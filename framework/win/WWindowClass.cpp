/*
 * Registers the single framework window class, whose messages go to WWindow::WindowProc, and
 * brings forward an existing framework window found by its title.
 */
#include "framework/win/WWindowClass.h"

#include "framework/win/WWindow.h"

namespace {
// Each window keeps four bytes of its own beside GWLP_USERDATA.
const int kWindowExtraBytes = 4;
}  // namespace

void WWindowClass::Register() {
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof(WNDCLASSEXA);
    // A successful lookup means the class is already registered in this instance, so registration
    // is skipped.
    if (GetClassInfoExA(WWindow::GetInstance(), kName, &existing)) return;
    WWindow::RegisterClass(kName, WWindow::WindowProc, LoadIconA(nullptr, IDI_APPLICATION), nullptr,
                           LoadCursorA(nullptr, IDC_ARROW),
                           static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), 0, nullptr,
                           kWindowExtraBytes, 0);
}

bool WWindowClass::ActivateExisting(const char* title) {
    // Only top-level windows of this class are searched, and their title must match exactly.
    HWND window = FindWindowA(kName, title);
    if (!window) return false;
    SetForegroundWindow(window);
    return true;
}
