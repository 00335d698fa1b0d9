#include "framework/win/WTemplateWindow.h"

#include "framework/XError.h"

WTemplateWindow::WTemplateWindow(int templateId, HWND owner) {
    // WM_INITDIALOG binds the window before CreateDialogParamA returns.
    HWND made = CreateDialog(MAKEINTRESOURCEA(templateId), owner, DialogProc,
                             reinterpret_cast<LPARAM>(this));
    // A failure that left no system error number is still a failure.
    if (!made) throw XError(XError::kGeneric);
    hwnd = made;
}

WTemplateWindow::~WTemplateWindow() {
    destroying = true;
    if (hwnd) DestroyWindow(hwnd);
}

LRESULT WTemplateWindow::HandleMessage(const WMessageRecord& record) {
    if (record.message == WM_INITDIALOG) {
        OnInitDialog(record.wParam, record.lParam);
        return 0;
    }
    return WWindow::HandleMessage(record);
}

LRESULT WTemplateWindow::DefaultHandler(UINT, WPARAM, LPARAM) {
    handled = 0;
    return 0;
}

void WTemplateWindow::OnInitDialog(WPARAM, LPARAM) {
    // The parent of a popup dialog is its owner.
    CenterOver(GetParent());
    handled = 0;
}

void WTemplateWindow::SetBounds(const XRect& rect) {
    SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    OnBoundsChanged();
}

INT_PTR CALLBACK WTemplateWindow::DialogProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* object = reinterpret_cast<WTemplateWindow*>(lParam);
        object->hwnd = window;
        object->Bind();
    }
    auto* object = dynamic_cast<WTemplateWindow*>(FromHandle(window));
    if (!object) return FALSE;
    // A handler may send further messages to the dialog; each keeps its own
    // answer.
    const int32_t outer = object->handled;
    object->handled = 1;
    object->Dispatch(message, wParam, lParam);
    // The object may be gone once its window is destroyed; that message's
    // answer does not matter.
    if (FromHandle(window) != object) return TRUE;
    const int32_t answer = object->handled;
    object->handled = outer;
    return answer;
}
