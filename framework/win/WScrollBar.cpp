/*
 * Creates a scroll bar control along the parent's right or bottom client edge, anchored to move
 * with that edge and stretch along it. SetState writes range, page and position in one call and
 * enables the bar by comparing maximum with page.
 */
#include "framework/win/WScrollBar.h"

WScrollBar::WScrollBar(HWND parent, int id, bool vertical, int32_t start, int32_t end,
                       int32_t inset) {
    RECT client{0, 0, 0, 0};
    GetClientRect(parent, &client);
    const bool whole = start == 0 && end == 0;
    XRect r;
    int horizontalAnchor, verticalAnchor;
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (vertical) {
        // The bar's far edge lies inset from the client edge: a 400-wide client with inset 0 gives
        // left 385 and right 400.
        r.left = client.right - inset - kThickness;
        r.right = r.left + kThickness;
        r.top = whole ? client.top : start;
        r.bottom = whole ? client.bottom : end;
        style |= SBS_VERT;
        horizontalAnchor = kAnchorMove;
        verticalAnchor = kAnchorStretch;
    } else {
        r.top = client.bottom - inset - kThickness;
        r.bottom = r.top + kThickness;
        r.left = whole ? client.left : start;
        r.right = whole ? client.right : end;
        style |= SBS_HORZ;
        horizontalAnchor = kAnchorStretch;
        verticalAnchor = kAnchorMove;
    }
    Create("SCROLLBAR", "", r.left, r.top, r.Width(), r.Height(), parent, style, 0,
           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
    Attach(horizontalAnchor, verticalAnchor, 0, 0);
}

WScrollBar::~WScrollBar() = default;

int32_t WScrollBar::GetPosition() const {
    SCROLLINFO info{};
    info.cbSize = sizeof(SCROLLINFO);
    info.fMask = SIF_POS;
    GetScrollInfo(hwnd, SB_CTL, &info);
    return info.nPos;
}

void WScrollBar::SetState(int32_t position, int32_t maximum, int32_t page) {
    SetScrollState(hwnd, SB_CTL, SIF_RANGE | SIF_PAGE | SIF_POS, maximum, page, position);
    // With maximum 100, a page of 100 keeps the bar enabled and a page of 101 disables it.
    if (maximum >= page) {
        Enable();
    } else {
        Disable();
    }
}
