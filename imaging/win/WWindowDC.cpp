/*
 * Wraps a device context that is either borrowed, such as a paint context, or a new memory context
 * compatible with a given one. Failed drawing calls raise the last system error. DrawBitmap builds
 * a memory context, selects the bitmap into it for one copy, and lets its two wrappers undo the
 * selection and then delete the context.
 */
#include "imaging/win/WWindowDC.h"

#include "framework/win/WError.h"
#include "imaging/win/WSelectObject.h"

WWindowDC::WWindowDC(HDC given, bool compatible) {
    if (!compatible) {
        dc = given;
        return;
    }
    dc = CreateCompatibleDC(given);
    if (!dc) WError::ThrowLastError();
    // owned is set only for a created context, so a borrowed paint context is never deleted here.
    owned = dc != nullptr;
}

WWindowDC::~WWindowDC() {
    if (owned && dc) DeleteDC(dc);
}

void WWindowDC::MoveTo(int32_t x, int32_t y) {
    if (!MoveToEx(dc, x, y, nullptr)) WError::ThrowLastError();
}

void WWindowDC::LineTo(int32_t x, int32_t y) {
    if (!::LineTo(dc, x, y)) WError::ThrowLastError();
}

void WWindowDC::FillRect(const XRect& rect, HBRUSH brush) {
    if (rect.IsEmpty()) return;
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    if (!::FillRect(dc, &r, brush)) WError::ThrowLastError();
}

void WWindowDC::DrawEdge(const XRect& rect, UINT edge, UINT flags) {
    if (rect.IsEmpty()) return;
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    if (!::DrawEdge(dc, &r, edge, flags)) WError::ThrowLastError();
}

void WWindowDC::ExcludeClipRect(const XRect& rect) {
    ::ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
}

void WWindowDC::DrawBitmap(const XRect& rect, HBITMAP bitmap, int32_t sourceX, int32_t sourceY) {
    if (!bitmap) return;
    // The selection wrapper is declared after the memory context, so it is destroyed first and
    // puts the previous bitmap back before the context is deleted.
    WWindowDC memory(dc, true);
    WSelectObject selection(memory.Handle(), bitmap);
    // A selection refused without an error number would copy the empty
    // default bitmap instead.
    if (!selection.IsSelected()) return;
    if (!BitBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), memory.Handle(), sourceX,
                sourceY, SRCCOPY)) {
        WError::ThrowLastError();
    }
}
