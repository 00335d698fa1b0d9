#include "framework/win/WInterface.h"

#include <algorithm>

#include "framework/win/WControl.h"
#include "framework/win/WProgress.h"
#include "framework/win/WWindow.h"
#include "imaging/XControl.h"

namespace {

// The side of a saved window, fitted into the room there is: kept when it
// fits, else the whole room.
int64_t FittedSide(int32_t from, int32_t to, int64_t room) {
    return std::min<int64_t>(int64_t(to) - from, room);
}

// The near edge that puts a side of this length inside low to high, as
// close to where it was as it can be.
int64_t FittedEdge(int32_t edge, int64_t length, int32_t low, int32_t high) {
    return std::max<int64_t>(low, std::min<int64_t>(edge, int64_t(high) - length));
}

}  // namespace

void WInterface::SetWindowBounds(const XRect& rect, bool maximize) {
    if (rect.IsEmpty()) return;
    // The screen may have changed since the rectangle was saved: it goes into
    // the work area of the monitor it lies on, or of the nearest one.
    const RECT saved{rect.left, rect.top, rect.right, rect.bottom};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT room;
    if (GetMonitorInfoA(MonitorFromRect(&saved, MONITOR_DEFAULTTONEAREST), &monitor)) {
        room = monitor.rcWork;
    } else {
        GetWindowRect(GetDesktopWindow(), &room);
    }
    // Saved rectangles come from a file; the sizes are taken in 64 bits so
    // that no stored value can overflow them.
    const int64_t width = FittedSide(rect.left, rect.right, int64_t(room.right) - room.left);
    const int64_t height = FittedSide(rect.top, rect.bottom, int64_t(room.bottom) - room.top);
    const int64_t x = FittedEdge(rect.left, width, room.left, room.right);
    const int64_t y = FittedEdge(rect.top, height, room.top, room.bottom);
    window->SetBounds(XRect(static_cast<int32_t>(x), static_cast<int32_t>(y),
                            static_cast<int32_t>(x + width), static_cast<int32_t>(y + height)));
    if (maximize) window->SetMaximizeOnShow(true);
}

void WInterface::GetWindowBounds(XRect& rect, bool& maximized) {
    WINDOWPLACEMENT placement;
    window->GetPlacement(placement);
    const RECT& normal = placement.rcNormalPosition;
    rect = XRect(normal.left, normal.top, normal.right, normal.bottom);
    maximized = placement.showCmd == SW_SHOWMAXIMIZED;
}

WControl* WInterface::Find(int32_t id) const {
    return dynamic_cast<WControl*>(window->ItemFromId(id));
}

XControl* WInterface::GetControl(int32_t id) {
    return dynamic_cast<XControl*>(Find(id));
}

void WInterface::EnableControl(int32_t id, bool enable) {
    WControl* control = Find(id);
    if (!control) return;
    if (enable) {
        control->Enable();
    } else {
        control->Disable();
    }
}

bool WInterface::IsControlEnabled(int32_t id) {
    WControl* control = Find(id);
    return control && control->IsEnabled();
}

void WInterface::SetControlValue(int32_t id, int32_t value) {
    if (WControl* control = Find(id)) control->SetValue(value);
}

int32_t WInterface::GetControlValue(int32_t id) {
    WControl* control = Find(id);
    return control ? control->GetValue() : 0;
}

void WInterface::SetControlChecked(int32_t id, bool checked) {
    if (WControl* control = Find(id)) control->SetChecked(checked);
}

bool WInterface::IsControlChecked(int32_t id) {
    WControl* control = Find(id);
    return control && control->IsChecked();
}

void WInterface::SetControlSelection(int32_t id, int32_t index) {
    if (WControl* control = Find(id)) control->SetSelection(index);
}

int32_t WInterface::GetControlSelection(int32_t id) {
    WControl* control = Find(id);
    return control ? control->GetSelection() : 0;
}

void WInterface::SetControlText(int32_t id, const XString& text) {
    if (WControl* control = Find(id)) control->SetText(text.CStr());
}

void WInterface::GetControlText(int32_t id, XString& text) {
    if (WControl* control = Find(id)) {
        control->GetText(text);
    } else {
        text.SetLength(0);
    }
}

void WInterface::SetControlItems(int32_t id, const std::vector<XString>& items) {
    if (WControl* control = Find(id)) control->SetItems(items);
}

void WInterface::GetControlItems(int32_t id, std::vector<XString>& items) {
    if (WControl* control = Find(id)) {
        control->GetItems(items);
    } else {
        items.clear();
    }
}

void WInterface::ShowMessage(const XString& title, const XString& text) {
    MessageBoxA(window->Handle(), text.CStr(), title.CStr(), MB_OK | MB_ICONWARNING);
}

XProgress* WInterface::CreateProgress(const XString& title, uint8_t mode, bool cancellable) {
    return new WProgress(title, mode, cancellable, window->Handle());
}
