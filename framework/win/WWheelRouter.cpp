#include "framework/win/WWheelRouter.h"

#include <cstdint>
#include <cstring>

#include "framework/win/WWindowClass.h"

namespace {

bool IsFrameworkClass(HWND window) {
    char name[32] = "";
    GetClassNameA(window, name, sizeof(name));
    return std::strcmp(name, WWindowClass::kName) == 0;
}

bool IsChild(HWND window) {
    return (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0;
}

}  // namespace

HWND WWheelRouter::TargetAt(POINT point) {
    HWND window = WindowFromPoint(point);
    // A part of a control (its scroll bar, say) counts as the control.
    while (window && IsChild(window) && !IsFrameworkClass(window)) window = ::GetParent(window);
    if (!window || !IsChild(window) || !IsFrameworkClass(window)) return nullptr;
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return nullptr;
    // A window kept from input (under a modal dialog or long work) gets no wheel.
    if (!IsWindowEnabled(window) || !IsWindowEnabled(GetAncestor(window, GA_ROOT))) return nullptr;
    return window;
}

void WWheelRouter::Route(MSG& msg) {
    if (msg.message != WM_MOUSEWHEEL && msg.message != WM_MOUSEHWHEEL) return;
    // The point is in screen coordinates, both halves signed.
    POINT point{static_cast<int16_t>(LOWORD(msg.lParam)), static_cast<int16_t>(HIWORD(msg.lParam))};
    if (HWND target = TargetAt(point)) msg.hwnd = target;
}
