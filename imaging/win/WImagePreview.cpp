/*
 * Connects the preview model to a Win32 child window. Mouse, wheel, key, scroll-bar and drop
 * messages are turned into view coordinates and handed to the model or its navigator. The model
 * calls back through Layout, CursorChanged, Present and AllocateCache. Paint lends the paint
 * context to Present through paintDC, so drawing happens only inside a WM_PAINT. A per-preview
 * timer drives tool selection, drag replay and background tile rendering on every tick, and
 * GetContentBounds' top-left corner is the origin of every view coordinate.
 */
#include "imaging/win/WImagePreview.h"

#include <algorithm>

#include "framework/XError.h"
#include "framework/win/WDropFiles.h"
#include "framework/win/WScrollBar.h"
#include "imaging/win/WDisplayBitmap.h"
#include "imaging/win/WObject.h"
#include "imaging/win/WSelectObject.h"
#include "imaging/win/WWindowDC.h"

namespace {

// Timer ids are unique in the process, so every preview can tell its own.
UINT_PTR gLastTimerId = 0;

// Set while a drop is being handled: the import that a drop starts pumps
// messages, and a second drop must not start another one meanwhile.
bool gDropping = false;

// Shared by every preview and null until SetSeveralFilesRefusal sets it; OnDropFiles calls it just
// before throwing.
WImagePreview::Refusal gSeveralFilesRefusal = nullptr;

// The corner between the two scroll bars: a static control with a thin
// sunken edge.
const DWORD kCornerStyle = 0x50000301;
const DWORD kCornerExtendedStyle = WS_EX_STATICEDGE;

// The high bit of GetKeyState reflects the key as of the message being handled, not the hardware
// state at this instant.
bool KeyDown(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// Bit 0 of the model's flags is Shift.
int32_t ShiftFlag(WPARAM keys) {
    return (keys & MK_SHIFT) ? 1 : 0;
}

}  // namespace

WImagePreview::WImagePreview(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height,
                             int id, int horizontalAnchor, int verticalAnchor, int tooltipTextId,
                             bool compact)
    : WPaintControl(parent, x, y, width, height, id, horizontalAnchor, verticalAnchor,
                    tooltipTextId),
      compact(compact),
      navigator(*this, kLineStep) {
    // Entry 0 is white and entry 255 black, so a raster byte reads as ink coverage; compact
    // previews replace this ramp at each paint.
    for (int n = 0; n < 256; ++n) {
        const auto grey = static_cast<uint8_t>(255 - n);
        palette[n][0] = palette[n][1] = palette[n][2] = grey;
    }
    if (!compact) {
        RECT client{0, 0, 0, 0};
        ::GetClientRect(hwnd, &client);
        const int32_t w = client.right;
        const int32_t h = client.bottom;
        // Each bar runs along its edge and stops short of the corner, leaving a kBarSize square
        // for the corner static below.
        horizontalBar = new WScrollBar(hwnd, 0, false, 1, w - kBarSize, 1);
        verticalBar = new WScrollBar(hwnd, 0, true, 1, h - kBarSize, 1);
        new WControl("STATIC", hwnd, w - kBarSize, h - kBarSize, kBarSize, kBarSize, kCornerStyle,
                     kCornerExtendedStyle, 0, 1, 1, 0, 0);
        lineStep = kLineStep;
    }
    // Gives the model its view size before any layout, so the bars and the first paint use the
    // real content area.
    UpdateViewSize();
    AcceptFiles(true);
    timerId = ++gLastTimerId;
    SetTimer(timerId, kTimerInterval, nullptr);
}

WImagePreview::~WImagePreview() = default;

void WImagePreview::SetSeveralFilesRefusal(Refusal refusal) {
    gSeveralFilesRefusal = refusal;
}

void WImagePreview::GetContentBounds(XRect& rect) const {
    RECT client{0, 0, 0, 0};
    ::GetClientRect(hwnd, &client);
    rect = XRect(client.left, client.top, client.right, client.bottom);
    // Example: a 200 x 100 client area gives (1, 1, 199, 99) here and, with bars, (1, 1, 184, 84),
    // a 183 x 83 view.
    rect.Outset(-1, -1);
    if (!compact) {
        rect.right -= kBarSize;
        rect.bottom -= kBarSize;
    }
}

void WImagePreview::GetClientBounds(XRect& rect) const {
    GetContentBounds(rect);
}

void WImagePreview::ViewToClient(XRect& rect) const {
    XRect content;
    GetContentBounds(content);
    rect.Offset(content.left, content.top);
}

void WImagePreview::ClientToView(XRect& rect) const {
    XRect content;
    GetContentBounds(content);
    rect.Offset(-content.left, -content.top);
}

void WImagePreview::UpdateViewSize() {
    XRect content;
    GetContentBounds(content);
    // A window smaller than the border and bars gives negative sizes, e.g. 10 pixels wide: 10 - 2
    // - 15 = -7; the model gets 0 instead.
    SetViewSize(std::max(0, content.Width()), std::max(0, content.Height()));
}

void WImagePreview::OnBoundsChanged() {
    UpdateViewSize();
}

void WImagePreview::Layout() {
    XImagePreview::Layout();
    // Without a window only the model's state changes; the bars, the parent and the screen are
    // left alone.
    if (!hwnd) return;
    // Each bar gets the model's scroll position, the last image pixel as its maximum and the view
    // size as its page.
    if (horizontalBar) horizontalBar->SetState(scrollX, imageRect.Width() - 1, viewWidth);
    if (verticalBar) verticalBar->SetState(scrollY, imageRect.Height() - 1, viewHeight);
    NotifyParent(kLayoutChanged);
    Invalidate(true);
}

LRESULT WImagePreview::HandleMessage(const WMessageRecord& record) {
    if (!compact) {
        switch (record.message) {
            case WM_MOUSEWHEEL:
            case WM_MOUSEHWHEEL:
                // Wheel coordinates arrive in screen space and the delta is the signed high word
                // of wParam; OnWheel converts the point.
                OnWheel(LOWORD(record.wParam), static_cast<int16_t>(HIWORD(record.wParam)),
                        SignedLow(record.lParam), SignedHigh(record.lParam),
                        record.message == WM_MOUSEHWHEEL);
                return 0;
            case WM_GETDLGCODE:
                // The arrow keys scroll instead of moving the focus on.
                return DLGC_WANTARROWS;
            default:
                break;
        }
    }
    return WPaintControl::HandleMessage(record);
}

void WImagePreview::OnWheel(WPARAM keys, int delta, int x, int y, bool horizontal) {
    POINT point{x, y};
    ScreenToClient(point);
    XRect content;
    GetContentBounds(content);
    const int32_t viewX = point.x - content.left;
    const int32_t viewY = point.y - content.top;
    // Ctrl is tested before Shift, so Ctrl with Shift zooms; a tilt wheel ignores both keys.
    if (horizontal) {
        // A tilt to the right turns positive and scrolls right.
        navigator.Wheel(XPreviewNavigator::kScrollHorizontal, -delta, viewX, viewY);
    } else if (keys & MK_CONTROL) {
        navigator.Wheel(XPreviewNavigator::kZoom, delta, viewX, viewY);
    } else if (keys & MK_SHIFT) {
        navigator.Wheel(XPreviewNavigator::kScrollHorizontal, delta, viewX, viewY);
    } else {
        navigator.Wheel(XPreviewNavigator::kScrollVertical, delta, viewX, viewY);
    }
}

void WImagePreview::OnKeyDown(WPARAM key, LPARAM flags) {
    struct Binding {
        WPARAM key;
        XPreviewNavigator::Key action;
    };
    static const Binding kBindings[] = {
        {VK_UP, XPreviewNavigator::kLineUp},        {VK_DOWN, XPreviewNavigator::kLineDown},
        {VK_LEFT, XPreviewNavigator::kLineLeft},    {VK_RIGHT, XPreviewNavigator::kLineRight},
        {VK_PRIOR, XPreviewNavigator::kPageUp},     {VK_NEXT, XPreviewNavigator::kPageDown},
        {VK_HOME, XPreviewNavigator::kTop},         {VK_END, XPreviewNavigator::kBottom},
        {VK_ADD, XPreviewNavigator::kZoomIn},       {VK_OEM_PLUS, XPreviewNavigator::kZoomIn},
        {VK_SUBTRACT, XPreviewNavigator::kZoomOut}, {VK_OEM_MINUS, XPreviewNavigator::kZoomOut},
    };
    // A compact preview does no keyboard navigation: every key goes to the paint control.
    if (!compact) {
        for (const Binding& binding : kBindings) {
            if (binding.key == key) {
                navigator.Press(binding.action);
                return;
            }
        }
    }
    WPaintControl::OnKeyDown(key, flags);
}

void WImagePreview::OnScrolled(int, int, HWND, int) {
    // Both positions are read whichever bar moved; a missing bar counts as position 0.
    SetScroll(horizontalBar ? horizontalBar->GetPosition() : 0,
              verticalBar ? verticalBar->GetPosition() : 0);
}

void WImagePreview::AllocateCache(XImage& target, const XRect& rect, bool force) {
    // With no image nothing is cached and target is left as it is.
    if (!image) return;
    // Compact and forced caches skip the memory check, and any failure of Create propagates to the
    // caller.
    if (compact || force) {
        target.Create(rect, 1);
        return;
    }
    MEMORYSTATUS status{};
    status.dwLength = sizeof(status);
    GlobalMemoryStatus(&status);
    // 64-bit arithmetic: a large-address-aware process may see more than
    // 2 GiB available.
    const int64_t budget = std::min<int64_t>(
        static_cast<int64_t>(status.dwAvailPhys) - kMemoryKeptFree, kMaxCacheBytes);
    // Example: 100 MiB free gives min(98 MiB, 50 MiB) = 52,428,800; an 8000 x 8000 area
    // (64,000,000) exceeds it and target is left untouched. With under 2 MiB free the budget is
    // negative and every area is declined.
    if (int64_t(rect.Width()) * rect.Height() > budget) return;
    try {
        target.Create(rect, 1);
    } catch (const XError&) {
        // A cache that memory cannot hold after all is declined, not an error:
        // the preview then renders each piece on its own.
        target.Reset();
    }
}

int32_t WImagePreview::ToolIndexFor(int32_t) {
    // The argument is ignored and live key state decides; Alt is tested first, so Alt with Ctrl
    // gives 2.
    if (KeyDown(VK_MENU)) return 2;
    if (KeyDown(VK_CONTROL)) return 1;
    return 0;
}

void WImagePreview::CursorChanged() {
    if (!hwnd) return;
    POINT point{0, 0};
    // The model calls this without coordinates, so the pointer is read and mapped into client
    // space here.
    GetCursorPos(&point);
    ScreenToClient(point);
    XRect content;
    GetContentBounds(content);
    // Id 0 is a tool without a cursor of its own; it gets the arrow.
    if (content.Contains(point.x, point.y) && IsActive() && cursorId > 0) {
        ::SetCursor(WWindow::LoadCursor(cursorId));
    } else {
        ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    }
}

void WImagePreview::OnSetCursor(HWND, LPARAM, int) {
    CursorChanged();
}

void WImagePreview::OnLButtonDown(WPARAM keys, int x, int y) {
    XRect content;
    GetContentBounds(content);
    // Presses on the border, the bars' corner or outside the content neither capture the mouse nor
    // reach the model.
    if (!content.Contains(x, y)) return;
    // The base captures the mouse and takes the focus first, so a drag the model starts keeps
    // getting moves outside the window.
    WPaintControl::OnLButtonDown(keys, x, y);
    MouseEvent(x - content.left, y - content.top, true, ShiftFlag(keys));
}

void WImagePreview::OnLButtonUp(WPARAM keys, int x, int y) {
    XRect content;
    GetContentBounds(content);
    // Releases are not bounds-checked, so a drag ending outside the content still reaches the
    // model, possibly with negative coordinates, before the capture is freed.
    MouseEvent(x - content.left, y - content.top, false, ShiftFlag(keys));
    WPaintControl::OnLButtonUp(keys, x, y);
}

void WImagePreview::OnMouseMove(WPARAM keys, int x, int y) {
    XRect content;
    GetContentBounds(content);
    // The model's own dragging state stands in for the button state, so every move between press
    // and release continues the drag.
    MouseEvent(x - content.left, y - content.top, dragging, ShiftFlag(keys));
}

void WImagePreview::OnTimer(WPARAM id, LPARAM callback) {
    // Timers this preview did not set keep the paint control's handling.
    if (id != timerId) {
        WPaintControl::OnTimer(id, callback);
        return;
    }
    SelectTool();
    // While dragging, the current pointer is replayed each tick, so a drag goes on while the mouse
    // is still; Shift comes from live key state because no message carries it here.
    if (dragging) {
        POINT point{0, 0};
        GetCursorPos(&point);
        ScreenToClient(point);
        XRect content;
        GetContentBounds(content);
        MouseEvent(point.x - content.left, point.y - content.top, dragging,
                   KeyDown(VK_SHIFT) ? 1 : 0);
    }
    // One tile per tick spreads the filling of the cache over many ticks.
    RenderNextTile();
}

void WImagePreview::BuildFacePalette() {
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A black button face becomes white, so the ramp does not collapse to black. Example: face
    // (240, 240, 240) gives entry 0 = 240, entry 128 = 240 * 127 / 255 = 119, entry 255 = 0.
    if (face == 0) face = 0xFFFFFF;
    const int red = GetRValue(face);
    const int green = GetGValue(face);
    const int blue = GetBValue(face);
    for (int n = 0; n < 256; ++n) {
        palette[n][0] = static_cast<uint8_t>(red * (255 - n) / 255);
        palette[n][1] = static_cast<uint8_t>(green * (255 - n) / 255);
        palette[n][2] = static_cast<uint8_t>(blue * (255 - n) / 255);
    }
}

void WImagePreview::Paint(PAINTSTRUCT& paint) {
    struct PaintScope {
        HDC& dc;
        // paintDC is set for the call and cleared even when drawing throws, so Present never
        // reaches a context after EndPaint.
        PaintScope(HDC& dc, HDC paintDC) : dc(dc) { dc = paintDC; }
        ~PaintScope() { dc = nullptr; }
    } scope(paintDC, paint.hdc);
    // Rebuilt on every paint so a change of system colours shows at the next repaint.
    if (compact) BuildFacePalette();
    XRect rest(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom);
    ClientToView(rest);
    // PaintRegion draws a bounded part and leaves in rest what it did not draw; that remainder is
    // invalidated again, so large damage is painted over several WM_PAINT messages.
    PaintRegion(rest);
    if (!rest.IsEmpty()) {
        ViewToClient(rest);
        InvalidateRect(rest, true);
    }
}

void WImagePreview::Present(const XRaster& raster, const XRect& rect) {
    // Outside Paint there is no context, and the raster is not shown.
    if (!paintDC) return;
    WWindowDC dc(paintDC, false);
    // The bitmap covers exactly rect, hence the source offset 0, 0 below; WBitmap deletes it when
    // this call returns.
    WBitmap bitmap(CreateDisplayBitmap(dc, raster, &palette[0][0], rect));
    XRect target = rect;
    ViewToClient(target);
    dc.DrawBitmap(target, bitmap.Bitmap(), 0, 0);
}

void WImagePreview::OnEraseBackground(HDC dc) {
    WWindowDC target(dc, false);
    WBrush face(BS_SOLID, GetSysColor(COLOR_BTNFACE), 0);
    // The pen is held for the outline and restored first at scope end, since wrappers are
    // destroyed in reverse order.
    WSelectObject pen(dc, GetStockObject(BLACK_PEN));
    XRect content;
    GetContentBounds(content);
    if (compact) {
        target.FillRect(content, face.Brush());
    } else {
        XBackground around;
        // The model gives outline segments and background rectangles in view coordinates; dx and
        // dy move them into client space.
        BackgroundGeometry(around);
        const int32_t dx = content.left;
        const int32_t dy = content.top;
        for (int32_t i = 0; i < around.segmentCount; ++i) {
            const XBackground::Segment& s = around.segments[i];
            if (s.vertical) {
                target.MoveTo(s.x0 + dx, s.y0 + dy);
                // LineTo leaves out its end point, so the vertical stroke goes to y1 + 1 to
                // include y1.
                target.LineTo(s.x0 + dx, s.y1 + 1 + dy);
            } else {
                target.MoveTo(s.x0 + dx, s.y0 + dy);
                target.LineTo(s.x1 + dx, s.y0 + dy);
            }
        }
        for (int32_t i = 0; i < around.rectCount; ++i) {
            XRect r = around.rects[i];
            if (r.IsEmpty()) continue;
            r.Offset(dx, dy);
            target.FillRect(r, face.Brush());
        }
    }
    RECT client{0, 0, 0, 0};
    ::GetClientRect(hwnd, &client);
    // Drawn round the whole client area, which is the one-pixel ring GetContentBounds leaves
    // outside the content.
    target.DrawEdge(XRect(client.left, client.top, client.right, client.bottom), BDR_SUNKENOUTER,
                    BF_RECT);
}

void WImagePreview::OnDropFiles(HDROP drop) {
    // A drop arriving while another is still handled goes to the paint control's handling instead.
    if (gDropping) {
        WPaintControl::OnDropFiles(drop);
        return;
    }
    gDropping = true;
    // Clears the flag on every exit, including the throw below and any throw out of NotifyParent.
    struct ClearFlag {
        ~ClearFlag() { gDropping = false; }
    } clear;
    WDropFiles files(drop);
    // A drop of zero files falls through both branches and does nothing.
    if (files.Count() == 1) {
        // A drop whose one name is empty or cannot be read (some desktops
        // deliver such drops) names no file: it is ignored.
        XString name;
        files.GetName(0, name);
        if (name.IsEmpty()) return;
        droppedPath = name;
        NotifyParent(kFileDropped);
    } else if (files.Count() > 1) {
        // If the hook returns instead of throwing, the generic error is thrown.
        if (gSeveralFilesRefusal) gSeveralFilesRefusal();
        throw XError(XError::kGeneric);
    }
}

void WImagePreview::OnDestroy() {
    // The window's timers end with it; a failure here changes nothing.
    if (timerId != 0 && hwnd) ::KillTimer(hwnd, timerId);
    timerId = 0;
    WPaintControl::OnDestroy();
}
