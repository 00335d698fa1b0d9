/*
 * Binds framework objects to their windows and routes messages to them. Each object stores itself
 * in GWLP_USERDATA, and FromHandle accepts that value only for a live object naming the same
 * window. WindowProc binds on WM_CREATE; Dispatch then calls HandleMessage, which fans out to
 * virtual handlers whose defaults end in DefaultHandler. An exception escaping a handler is
 * reported, or, for WM_CREATE, handed back to Create. A window destroyed outside the destructor
 * deletes its object once no dispatch of it remains on the stack.
 */
#include "framework/win/WWindow.h"

#include <exception>
#include <unordered_set>
#include <vector>

#include "framework/XError.h"
#include "framework/win/WDropFiles.h"
#include "framework/win/WError.h"
#include "framework/win/WWindowClass.h"
#include "tonefile/XString.h"

namespace {

struct Application {
    // Set by SetInstance; every class registration, window and resource load below uses it.
    HINSTANCE instance = nullptr;
    int32_t showCommand = SW_SHOW;  // the first show; the start-up command is not used
};
Application gApplication;
// While non-null, every framework window answers WM_SETCURSOR with this cursor instead of calling
// its handler.
HCURSOR gBusyCursor = nullptr;
bool gReporting = false;  // an error report is on screen

// Every WWindow object alive. GWLP_USERDATA of a window that is not ours (a
// system dialog's, or a control bound by other code) may hold any value, so a
// binding counts only for an object in this set that names the same window.
std::unordered_set<const WWindow*>& LiveObjects() {
    // A function-local static is built on first use, so the set exists even for a WWindow
    // constructed during static initialisation.
    static std::unordered_set<const WWindow*> objects;
    return objects;
}

// The object whose window CreateWindowExA is making, innermost first. Only
// that object is bound by WM_CREATE, whatever creation parameter the message
// carries, and an error thrown by its OnCreate is handed back to Create.
struct Creation {
    WWindow* object;
    Creation* outer;
    std::exception_ptr error;
};
// Top of the Creation stack; a window made inside another's OnCreate pushes a record above the
// outer one.
Creation* gCreation = nullptr;

// Invalidates and erases at once, the non-client frame included.
const UINT kRedrawAll = RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW | RDW_FRAME;

BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

// A message parameter rebuilt from the two halves a handler received.
WPARAM JoinWords(int low, int high) {
    // Each half is cut to 16 bits: id 1020 with notification 0 gives 1020.
    return static_cast<WPARAM>(MAKELONG(static_cast<WORD>(low), static_cast<WORD>(high)));
}

}  // namespace

WWindow::WWindow() {
    // Registration comes first so FromHandle can accept the object once it is bound.
    LiveObjects().insert(this);
}

WWindow::WWindow(const char* title, int32_t x, int32_t y, int32_t width, int32_t height,
                 HWND parent, DWORD style, DWORD extendedStyle, HMENU menu)
    : WWindow() {
    Create(nullptr, title, x, y, width, height, parent, style, extendedStyle, menu);
}

WWindow::~WWindow() {
    // Set before DestroyWindow so OnDestroy, which runs inside it, does not delete the object a
    // second time. During the destructor, virtual calls reach only WWindow's own handlers.
    destroying = true;
    if (hwnd) DestroyWindow(hwnd);
    // Removed only after DestroyWindow, so messages sent while the window goes away still find the
    // object.
    LiveObjects().erase(this);
}

HWND WWindow::Create(const char* className, const char* title, int32_t x, int32_t y, int32_t width,
                     int32_t height, HWND parent, DWORD style, DWORD extendedStyle,
                     HMENU menuOrId) {
    if (!className) className = WWindowClass::kName;
    // The record lives on this stack frame and is popped below on success and failure alike, so
    // nested Create calls unwind in order.
    Creation creation{this, gCreation, nullptr};
    gCreation = &creation;
    // While set, OnDestroy of a window refused during creation leaves the object alone.
    creating = true;
    // Cleared so an error number from an earlier call is not taken as this one's.
    WError::ClearLastError();
    HWND made = CreateWindowExA(extendedStyle, className, title, style, x, y, width, height, parent,
                                menuOrId, gApplication.instance, this);
    creating = false;
    gCreation = creation.outer;
    if (!made) {
        // An exception from OnCreate is rethrown here with its own type.
        if (creation.error) std::rethrow_exception(creation.error);
        // A window procedure that refused the creation leaves no error number;
        // an object without its window is still a failure.
        WError::ThrowFailure();
    }
    // For a class whose procedure is not WindowProc, such as a system control, this is where hwnd
    // is first set.
    hwnd = made;
    return made;
}

void WWindow::Bind() {
    // This value alone is not trusted; FromHandle also checks LiveObjects and the object's hwnd.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WWindow* WWindow::FromHandle(HWND window) {
    if (!window) return nullptr;
    auto* object = reinterpret_cast<WWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // A stale pointer to a deleted object fails the set lookup; a live object now bound to another
    // window fails the hwnd comparison.
    if (!object || LiveObjects().count(object) == 0 || object->hwnd != window) return nullptr;
    return object;
}

LRESULT CALLBACK WWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only the innermost object being created and not yet bound is bound, and only when the
    // creation parameter is that object. Messages arriving before WM_CREATE, such as WM_NCCREATE,
    // find no binding and go to DefWindowProcA.
    if (message == WM_CREATE && gCreation && !gCreation->object->hwnd) {
        auto* creation = reinterpret_cast<CREATESTRUCTA*>(lParam);
        if (creation && creation->lpCreateParams == gCreation->object) {
            gCreation->object->hwnd = window;
            gCreation->object->Bind();
        }
    }
    WWindow* object = FromHandle(window);
    if (!object) return DefWindowProcA(window, message, wParam, lParam);
    return object->Dispatch(message, wParam, lParam);
}

LRESULT WWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    WMessageRecord record{message, wParam, lParam};
    LRESULT result = 0;
    // Counts nested dispatches to this object, so a deletion requested inside a handler waits
    // until the outermost one returns.
    ++dispatchDepth;
    try {
        result = HandleMessage(record);
    } catch (...) {
        result = 0;
        // Only the WM_CREATE of the object Create is making is refused; an error in any other
        // message is reported and the message answers 0.
        if (message == WM_CREATE && creating && gCreation && gCreation->object == this) {
            // The window is refused and Create throws the error to whoever is
            // making the object, instead of a half-made window living on.
            gCreation->error = std::current_exception();
            // -1 from WM_CREATE makes CreateWindowExA fail and return null, so Create rethrows the
            // stored error.
            result = -1;
        } else {
            // A paint that failed would be asked for again at once, for ever.
            if (message == WM_PAINT && hwnd) ValidateRect(hwnd, nullptr);
            ReportEscapedError();
        }
    }
    --dispatchDepth;
    // The result is held in a local, so nothing of the object is read after the delete.
    if (dispatchDepth == 0 && deletePending) delete this;
    return result;
}

void WWindow::ReportEscapedError() {
    // A report's box runs a modal loop that keeps dispatching; a handler that
    // keeps failing (a timer, a paint) would pile box upon box until the stack
    // runs out, so errors that escape while a report is open are not shown.
    if (gReporting) return;
    gReporting = true;
    try {
        try {
            // Rethrows the exception Dispatch caught, so its type decides the report; this works
            // only from inside a catch block.
            throw;
        } catch (const XError& error) {
            ReportError(error);
        } catch (...) {
            // Any other exception is shown as the generic error.
            ReportError(XError(XError::kGeneric));
        }
    } catch (...) {
        // Nothing may leave the window procedure, not even a failed report.
    }
    gReporting = false;
}

LRESULT WWindow::HandleMessage(const WMessageRecord& record) {
    const WPARAM wParam = record.wParam;
    const LPARAM lParam = record.lParam;
    switch (record.message) {
        case WM_CREATE:
            return OnCreate(reinterpret_cast<CREATESTRUCTA*>(lParam));
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_SIZE:
            // The third argument is the new client height, taken from the high word.
            OnSize(wParam, lParam, HIWORD(lParam));
            return 0;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_ERASEBKGND:
            OnEraseBackground(reinterpret_cast<HDC>(wParam));
            // The answer is 1 whatever the handler did, telling the system the background is
            // erased.
            return 1;
        case WM_SETCURSOR:
            // The busy cursor takes precedence over the window's own handler.
            if (gBusyCursor) {
                ::SetCursor(gBusyCursor);
            } else {
                OnSetCursor(reinterpret_cast<HWND>(wParam), lParam, HIWORD(lParam));
            }
            return 0;
        case WM_GETMINMAXINFO:
            OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(wParam, lParam);
            return 0;
        case WM_KEYUP:
            OnKeyUp(wParam, lParam);
            return 0;
        case WM_SYSKEYDOWN:
            OnSysKeyDown(wParam, lParam);
            return 0;
        case WM_SYSKEYUP:
            OnSysKeyUp(wParam, lParam);
            return 0;
        case WM_COMMAND:
            OnCommand(reinterpret_cast<HWND>(lParam), wParam, HIWORD(wParam));
            return 0;
        case WM_TIMER:
            OnTimer(wParam, lParam);
            return 0;
        case WM_HSCROLL:
            OnHScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_VSCROLL:
            OnVScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_DEVICECHANGE:
            return OnDeviceChange(wParam, lParam) ? 1 : 0;
        case WM_DROPFILES: {
            auto drop = reinterpret_cast<HDROP>(wParam);
            WDropFiles::Guard guard(drop);
            OnDropFiles(drop);
            return 0;
        }
        default:
            // Messages not listed go to DefaultHandler, which a subclass may override; here it is
            // DefWindowProcA.
            return DefaultHandler(record.message, wParam, lParam);
    }
}

void WWindow::ReportError(const XError& error) {
    XString text;
    error.GetMessageText(text);
    MessageBoxA(hwnd, text.CStr(), "エラー", MB_OK | MB_ICONWARNING);
}

LRESULT WWindow::OnCreate(CREATESTRUCTA*) {
    return 0;
}

void WWindow::OnClose() {
    // DefWindowProcA destroys the window on WM_CLOSE, which leads through OnDestroy to deleting
    // the object.
    DefaultHandler(WM_CLOSE, 0, 0);
}

void WWindow::OnDestroy() {
    // The binding is cleared first, so FromHandle no longer finds the object while it is being
    // deleted.
    if (hwnd) SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    hwnd = nullptr;
    // A window refused during creation belongs to Create, which throws; one
    // destroyed by the destructor is already being deleted.
    if (destroying || creating) return;
    if (dispatchDepth > 0) {
        // A handler of this object may still be on the stack (for example one
        // that runs a modal loop); the outermost message deletes the object.
        deletePending = true;
    } else {
        // No handler of this object is running, so it can be deleted at once.
        delete this;
    }
}

void WWindow::OnCommand(HWND control, WPARAM wParam, int notification) {
    if (control) {
        OnControlCommand(control, LOWORD(wParam), notification);
    } else {
        // A null control means a menu or accelerator command; for an accelerator the notification
        // is 1, giving true.
        OnMenuCommand(LOWORD(wParam), notification != 0);
    }
}

void WWindow::OnControlCommand(HWND control, int id, int notification) {
    // Rebuilds the parameters from the split halves, so the default processing sees the original
    // message.
    DefaultHandler(WM_COMMAND, JoinWords(id, notification), reinterpret_cast<LPARAM>(control));
}

void WWindow::OnMenuCommand(int, bool) {}

void WWindow::OnDropFiles(HDROP drop) {
    DefaultHandler(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
}

void WWindow::OnEraseBackground(HDC dc) {
    DefaultHandler(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
}

void WWindow::OnSize(WPARAM, LPARAM, int) {
    XRect bounds;
    GetBounds(bounds);
    std::vector<HWND> children;
    // EnumChildWindows also lists grandchildren; only direct children are handled below.
    EnumChildWindows(hwnd, CollectChild, reinterpret_cast<LPARAM>(&children));
    HWND self = hwnd;
    // Objects are looked up again at every step: a handler may destroy windows.
    for (HWND child : children) {
        if (::GetParent(child) != self) continue;
        if (WWindow* object = FromHandle(child)) {
            // The sizes are of the whole window rectangle, frame included, not of the client area.
            object->OnParentResized(bounds.Width(), bounds.Height());
        }
    }
    // This is a second pass, so no child is redrawn before every child has been told the new size.
    for (HWND child : children) {
        if (::GetParent(child) != self) continue;
        if (WWindow* object = FromHandle(child)) object->Redraw();
    }
}

void WWindow::OnParentResized(int32_t, int32_t) {}

void WWindow::OnGetMinMaxInfo(MINMAXINFO* info) {
    if (!info) return;
    // A zero limit leaves the system's value in place.
    if (minTrackWidth) info->ptMinTrackSize.x = minTrackWidth;
    if (minTrackHeight) info->ptMinTrackSize.y = minTrackHeight;
    if (maxTrackWidth) info->ptMaxTrackSize.x = maxTrackWidth;
    if (maxTrackHeight) info->ptMaxTrackSize.y = maxTrackHeight;
}

void WWindow::OnHScroll(int code, int position, HWND scrollBar) {
    if (scrollBar) {
        // A scroll bar control scrolls its own SB_CTL bar; a window's standard bar is addressed
        // through the window itself.
        Scroll(code, position, scrollBar, SB_CTL);
    } else {
        Scroll(code, position, hwnd, SB_HORZ);
    }
}

void WWindow::OnVScroll(int code, int position, HWND scrollBar) {
    if (scrollBar) {
        Scroll(code, position, scrollBar, SB_CTL);
    } else {
        Scroll(code, position, hwnd, SB_VERT);
    }
}

// The message's 16-bit thumb position is ignored; the tracking position read from the bar carries
// the full 32 bits.
void WWindow::Scroll(int code, int, HWND window, int bar) {
    int32_t maximum, page, position, track;
    GetScrollState(window, bar, maximum, page, position, track);
    const int32_t old = position;
    switch (code) {
        case SB_LINEUP:
        case SB_TOP:  // one line, not the end of the range
            position = old - lineStep;
            break;
        case SB_LINEDOWN:
        case SB_BOTTOM:
            position = old + lineStep;
            break;
        case SB_PAGEUP:
            position = old - page;
            break;
        case SB_PAGEDOWN:
            position = old + page;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            position = track;
            break;
        default:
            break;
    }
    // SetScrollInfo clamps the position to the range: with maximum 100 and page 10, a position of
    // 95 plus a page of 10 becomes 91.
    SetScrollState(window, bar, SIF_POS, 0, 0, position);
    // Reading back the clamped value means OnScrolled is called only on a real move; a line down
    // at the end gives no call.
    GetScrollState(window, bar, maximum, page, position, track);
    if (position != old) OnScrolled(code, track, window, bar);
}

void WWindow::OnScrolled(int, int, HWND, int) {}

void WWindow::OnKeyDown(WPARAM key, LPARAM flags) {
    DefaultHandler(WM_KEYDOWN, key, flags);
}
void WWindow::OnKeyUp(WPARAM key, LPARAM flags) {
    DefaultHandler(WM_KEYUP, key, flags);
}
void WWindow::OnSysKeyDown(WPARAM key, LPARAM flags) {
    DefaultHandler(WM_SYSKEYDOWN, key, flags);
}
void WWindow::OnSysKeyUp(WPARAM key, LPARAM flags) {
    DefaultHandler(WM_SYSKEYUP, key, flags);
}

void WWindow::OnSetCursor(HWND window, LPARAM lParam, int mouseMessage) {
    // The hit-test code is kept in the low word and the mouse message is put back in the high
    // word.
    DefaultHandler(WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                   static_cast<LPARAM>(JoinWords(LOWORD(lParam), mouseMessage)));
}

bool WWindow::OnDeviceChange(WPARAM event, LPARAM data) {
    return DefaultHandler(WM_DEVICECHANGE, event, data) != 0;
}

void WWindow::OnTimer(WPARAM id, LPARAM callback) {
    DefaultHandler(WM_TIMER, id, callback);
}

LRESULT WWindow::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void WWindow::ShowScrollBar(int bar, bool show) {
    ::ShowScrollBar(hwnd, bar, show);
}
void WWindow::EnableScrollBar(int bar, UINT arrows) {
    ::EnableScrollBar(hwnd, bar, arrows);
}
void WWindow::Show() {
    ShowWindow(hwnd, SW_SHOW);
}
void WWindow::Hide() {
    ShowWindow(hwnd, SW_HIDE);
}
void WWindow::Enable() {
    EnableWindow(hwnd, TRUE);
}
void WWindow::Disable() {
    EnableWindow(hwnd, FALSE);
}
void WWindow::Invalidate(bool erase) {
    ::InvalidateRect(hwnd, nullptr, erase);
}

void WWindow::SetBounds(const XRect& rect) {
    // Coordinates are as SetWindowPos takes them: screen coordinates for a top-level window,
    // parent client coordinates for a child. The z-order is kept.
    SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER);
    OnBoundsChanged();
}

void WWindow::GetBounds(XRect& rect) const {
    RECT r{0, 0, 0, 0};
    GetWindowRect(hwnd, &r);
    // Always screen coordinates, frame included.
    rect = XRect(r.left, r.top, r.right, r.bottom);
}

void WWindow::GetClientBounds(XRect& rect) const {
    RECT r{0, 0, 0, 0};
    GetClientRect(hwnd, &r);
    rect = XRect(r.left, r.top, r.right, r.bottom);
}

LRESULT WWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(hwnd, message, wParam, lParam);
}

void WWindow::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    PostMessageA(hwnd, message, wParam, lParam);
}

void WWindow::OnBoundsChanged() {}

void WWindow::ShowFirst() {
    // The first show uses the stored show command, then maximises when maximizeOnShow is set.
    ShowWindow(hwnd, gApplication.showCommand);
    UpdateWindow(hwnd);
    if (maximizeOnShow) ShowWindow(hwnd, SW_MAXIMIZE);
}

void WWindow::SetMinimumSize(int32_t width, int32_t height) {
    minTrackWidth = width;
    minTrackHeight = height;
}

void WWindow::SetMaximumSize(int32_t width, int32_t height) {
    maxTrackWidth = width;
    maxTrackHeight = height;
}

void WWindow::CenterOver(HWND window) {
    RECT outer{0, 0, 0, 0};
    // A null window centres over the whole desktop.
    GetWindowRect(window ? window : GetDesktopWindow(), &outer);
    XRect r;
    GetBounds(r);
    // Arithmetic shifts, so negative coordinates round down.
    r.MoveTo((outer.left + outer.right + r.left - r.right) >> 1,
             (outer.top + outer.bottom + r.top - r.bottom) >> 1);
    // With outer 0 to 1000 and a box from 100 to 300, the new left is (0 + 1000 + 100 - 300) >> 1
    // = 400, so the box spans 400 to 600.
    SetBounds(r);
}

void WWindow::GetPlacement(WINDOWPLACEMENT& placement) const {
    // Zeroed and sized as GetWindowPlacement requires; if the call fails the caller gets zeros.
    placement = WINDOWPLACEMENT();
    placement.length = sizeof(WINDOWPLACEMENT);
    GetWindowPlacement(hwnd, &placement);
}

HWND WWindow::GetParent() const {
    return ::GetParent(hwnd);
}

HWND WWindow::GetRoot() const {
    if (!hwnd) return nullptr;
    HWND root = hwnd;
    // GetParent also returns the owner of a popup, so the climb reaches the top of the owner
    // chain, which IsActive compares with the active window.
    for (HWND up = ::GetParent(root); up; up = ::GetParent(root)) root = up;
    return root;
}

bool WWindow::IsActive() const {
    return GetRoot() == GetActiveWindow();
}
HWND WWindow::GetItem(int id) const {
    return GetDlgItem(hwnd, id);
}
WWindow* WWindow::ItemFromId(int id) const {
    // Null when the item is missing or is not a bound framework window.
    return FromHandle(GetItem(id));
}
void WWindow::SetLong(int index, LONG value) {
    SetWindowLongA(hwnd, index, value);
}
LONG WWindow::GetLong(int index) const {
    return GetWindowLongA(hwnd, index);
}
void WWindow::SetText(const char* text) {
    SetWindowTextA(hwnd, text);
}
int32_t WWindow::GetTextLength() const {
    return GetWindowTextLengthA(hwnd);
}

void WWindow::GetText(XString& text) const {
    int32_t length = GetTextLength();
    // No text, or a failed length query, yields an empty string.
    if (length < 1) {
        text.SetLength(0);
        return;
    }
    char* characters = text.SetLength(length);
    // The buffer size passed counts the terminating null after the length characters.
    GetWindowTextA(hwnd, characters, length + 1);
}

void WWindow::SetFont(HFONT font) {
    Send(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}
void WWindow::AcceptFiles(bool accept) {
    DragAcceptFiles(hwnd, accept);
}
void WWindow::SetFocus() {
    ::SetFocus(hwnd);
}
void WWindow::SetCapture() {
    ::SetCapture(hwnd);
}
bool WWindow::IsEnabled() const {
    return IsWindowEnabled(hwnd) != FALSE;
}

void WWindow::InvalidateRect(const XRect& rect, bool erase) {
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    ::InvalidateRect(hwnd, &r, erase);
}

void WWindow::Update() {
    UpdateWindow(hwnd);
}
void WWindow::Redraw() {
    RedrawWindow(hwnd, nullptr, nullptr, kRedrawAll);
}
HDC WWindow::BeginPaint(PAINTSTRUCT& paint) {
    return ::BeginPaint(hwnd, &paint);
}
void WWindow::EndPaint(PAINTSTRUCT& paint) {
    ::EndPaint(hwnd, &paint);
}
void WWindow::ReleaseDC(HDC dc) {
    ::ReleaseDC(hwnd, dc);
}
void WWindow::ScreenToClient(POINT& point) const {
    ::ScreenToClient(hwnd, &point);
}

void WWindow::ScreenToClientRect(XRect& rect) const {
    POINT origin{0, 0};
    ::ClientToScreen(hwnd, &origin);
    // Offsets by the client origin's screen position: origin (100, 50) maps a screen rectangle at
    // (120, 70) to (20, 20).
    rect.Offset(-origin.x, -origin.y);
}

void WWindow::SetTimer(UINT_PTR id, UINT milliseconds, TIMERPROC callback) {
    // Failure throws the system's error instead of being ignored.
    if (!::SetTimer(hwnd, id, milliseconds, callback)) WError::ThrowLastError();
}

void WWindow::KillTimer(UINT_PTR id) {
    if (!::KillTimer(hwnd, id)) WError::ThrowLastError();
}

void WWindow::SetInstance(HINSTANCE instance, HINSTANCE, const char*, int) {
    // Only the instance is kept; the other arguments are ignored.
    gApplication.instance = instance;
}

HINSTANCE WWindow::GetInstance() {
    return gApplication.instance;
}
void WWindow::SetBusyCursor(HCURSOR cursor) {
    gBusyCursor = cursor;
}
HCURSOR WWindow::GetBusyCursor() {
    return gBusyCursor;
}

void WWindow::SetScrollState(HWND window, int bar, UINT mask, int32_t maximum, int32_t page,
                             int32_t position) {
    SCROLLINFO info{};
    info.cbSize = sizeof(SCROLLINFO);
    // SIF_DISABLENOSCROLL keeps the bar visible but disabled when the range needs no scrolling,
    // instead of hiding it.
    info.fMask = mask | SIF_DISABLENOSCROLL;
    // The minimum is always 0; maximum and page are applied only when the mask includes them.
    info.nMin = 0;
    info.nMax = maximum;
    info.nPage = static_cast<UINT>(page);
    info.nPos = position;
    SetScrollInfo(window, bar, &info, TRUE);
}

void WWindow::GetScrollState(HWND window, int bar, int32_t& maximum, int32_t& page,
                             int32_t& position, int32_t& trackPosition) {
    SCROLLINFO info{};
    info.cbSize = sizeof(SCROLLINFO);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    GetScrollInfo(window, bar, &info);
    maximum = info.nMax;
    page = static_cast<int32_t>(info.nPage);
    position = info.nPos;
    trackPosition = info.nTrackPos;
}

ATOM WWindow::RegisterClass(const char* className, WNDPROC procedure, HICON icon, HICON smallIcon,
                            HCURSOR cursor, HBRUSH background, UINT style, const char* menuName,
                            int windowExtra, int classExtra) {
    WNDCLASSEXA info{};
    info.cbSize = sizeof(WNDCLASSEXA);
    info.style = style;
    info.lpfnWndProc = procedure;
    info.cbClsExtra = classExtra;
    info.cbWndExtra = windowExtra;
    info.hInstance = gApplication.instance;
    info.hIcon = icon;
    info.hCursor = cursor;
    info.hbrBackground = background;
    info.lpszMenuName = menuName;
    info.lpszClassName = className;
    info.hIconSm = smallIcon;
    ATOM atom = RegisterClassExA(&info);
    // A failed registration, such as one for a class name already registered, throws the system's
    // error.
    if (!atom) WError::ThrowLastError();
    return atom;
}

HWND WWindow::CreateWindow(const char* className, const char* title, HWND parent, int32_t x,
                           int32_t y, int32_t width, int32_t height, DWORD style,
                           DWORD extendedStyle, HMENU menu, void* parameter) {
    // Unlike Create, nothing is bound; parameter reaches WM_CREATE untouched.
    HWND made = CreateWindowExA(extendedStyle, className, title, style, x, y, width, height, parent,
                                menu, gApplication.instance, parameter);
    if (!made) WError::ThrowLastError();
    return made;
}

HWND WWindow::CreateDialog(const char* templateName, HWND owner, DLGPROC procedure,
                           LPARAM parameter) {
    HWND made =
        CreateDialogParamA(gApplication.instance, templateName, owner, procedure, parameter);
    if (!made) WError::ThrowLastError();
    return made;
}

HICON WWindow::LoadIcon(int id) {
    HICON icon = LoadIconA(gApplication.instance, MAKEINTRESOURCEA(id));
    // The icon, cursor, menu and accelerator loaders all throw on a null result rather than
    // returning it.
    if (!icon) WError::ThrowLastError();
    return icon;
}

HCURSOR WWindow::LoadCursor(int id) {
    HCURSOR cursor = LoadCursorA(gApplication.instance, MAKEINTRESOURCEA(id));
    if (!cursor) WError::ThrowLastError();
    return cursor;
}

HMENU WWindow::LoadMenu(int id) {
    HMENU menu = LoadMenuA(gApplication.instance, MAKEINTRESOURCEA(id));
    if (!menu) WError::ThrowLastError();
    return menu;
}

HACCEL WWindow::LoadAccelerators(int id) {
    HACCEL table = ::LoadAcceleratorsA(gApplication.instance, MAKEINTRESOURCEA(id));
    if (!table) WError::ThrowLastError();
    return table;
}
