/*
 * Gives a framework child window painting and mouse handling. WM_PAINT, WM_MOUSEMOVE and
 * WM_CAPTURECHANGED are routed to virtual operations, and other messages go to WControl. Either
 * button's press captures the mouse and takes the focus, and its release frees the capture; only
 * the left button tells the parent. Derived classes draw by overriding Paint, which runs between
 * BeginPaint and EndPaint.
 */
#include "imaging/win/WPaintControl.h"

#include "imaging/win/WObject.h"
#include "imaging/win/WWindowDC.h"

WPaintControl::WPaintControl(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height,
                             int id, int horizontalAnchor, int verticalAnchor, int tooltipTextId)
    : WControl(nullptr, parent, x, y, width, height, WS_CHILD | WS_VISIBLE, 0, id, horizontalAnchor,
               verticalAnchor, 0, tooltipTextId) {}

WPaintControl::~WPaintControl() = default;

LRESULT WPaintControl::HandleMessage(const WMessageRecord& record) {
    switch (record.message) {
        case WM_PAINT:
            OnPaintMessage();
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(record.wParam, SignedLow(record.lParam), SignedHigh(record.lParam));
            return 0;
        case WM_CAPTURECHANGED:
            OnCaptureChanged(reinterpret_cast<HWND>(record.lParam));
            return 0;
        default:
            return WControl::HandleMessage(record);
    }
}

void WPaintControl::OnPaintMessage() {
    PAINTSTRUCT paint{};
    BeginPaint(paint);
    // EndPaint must follow BeginPaint even when the drawing fails.
    struct EndGuard {
        WPaintControl* control;
        PAINTSTRUCT& paint;
        ~EndGuard() { control->EndPaint(paint); }
    } guard{this, paint};
    Paint(paint);
}

void WPaintControl::Paint(PAINTSTRUCT&) {}

void WPaintControl::OnCaptureChanged(HWND window) {
    // The capture loss goes to the default window procedure.
    DefaultHandler(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
}

void WPaintControl::OnMouseMove(WPARAM, int, int) {}

void WPaintControl::OnEraseBackground(HDC dc) {
    WWindowDC target(dc, false);
    WBrush face(BS_SOLID, GetSysColor(COLOR_BTNFACE), 0);
    XRect client;
    // GetClientBounds is virtual, so a derived class that narrows it narrows this fill too.
    GetClientBounds(client);
    target.FillRect(client, face.Brush());
}

void WPaintControl::OnLButtonDown(WPARAM, int, int) {
    leftDown = true;
    SetCapture();
    SetFocus();
    NotifyParent(kLeftPressed);
}

void WPaintControl::OnLButtonDblClk(WPARAM keys, int x, int y) {
    // A double click counts as a press, so it captures, focuses and notifies kLeftPressed like a
    // single click.
    OnLButtonDown(keys, x, y);
}

void WPaintControl::OnLButtonUp(WPARAM, int, int) {
    ::SetCapture(nullptr);
    leftDown = false;
    NotifyParent(kLeftReleased);
}

void WPaintControl::OnRButtonDown(WPARAM, int, int) {
    rightDown = true;
    SetCapture();
    SetFocus();
}

void WPaintControl::OnRButtonDblClk(WPARAM keys, int x, int y) {
    OnRButtonDown(keys, x, y);
}

void WPaintControl::OnRButtonUp(WPARAM, int, int) {
    ::SetCapture(nullptr);
    rightDown = false;
}
