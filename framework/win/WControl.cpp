/*
 * Turns a child window into a framework control. Attach binds it, puts the framework procedure in
 * place of its own (keeping the old one), records the layout that anchoring starts from and
 * registers a tooltip with the one tooltip window the process shares. HandleMessage sends the
 * mouse buttons to the On...Button handlers and the rest to WWindow; anything left unhandled
 * reaches the saved procedure through DefaultHandler. On destruction, Detach removes the tooltip
 * and then restores the old procedure, in that order. Value and check calls map to standard
 * control messages, and the list calls are empty here for subclasses to fill.
 */
#include "framework/win/WControl.h"

#include <climits>

namespace {

// The process's tooltip window; owned by the main window.
HWND gTooltips = nullptr;

// The size of the tool record that the add- and delete-tool messages take.
const UINT kToolInfoSize = 44;

// Packs the signed coordinates back into a mouse lParam; the WORD casts keep negative values as
// their low 16 bits, which SignedLow and SignedHigh read back as negative.
LPARAM JoinPoint(int x, int y) {
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

}  // namespace

WControl::WControl() = default;

WControl::WControl(const char* className, HWND parent, int32_t x, int32_t y, int32_t width,
                   int32_t height, DWORD style, DWORD extendedStyle, int id, int horizontalAnchor,
                   int verticalAnchor, int iconId, int tooltipTextId) {
    // The id travels in the menu-handle slot, which is where a child window's control id goes.
    Create(className, "", x, y, width, height, parent, style, extendedStyle,
           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
    // Only child windows follow their parent's size; a top-level window made here is never
    // anchored.
    anchored = (style & WS_CHILD) != 0;
    hasTooltip = false;
    Attach(horizontalAnchor, verticalAnchor, iconId, tooltipTextId);
}

WControl::WControl(HWND existing, int horizontalAnchor, int verticalAnchor, int iconId,
                   int tooltipTextId) {
    // A wrapped window is always treated as anchored; its style is not checked.
    hwnd = existing;
    anchored = true;
    Attach(horizontalAnchor, verticalAnchor, iconId, tooltipTextId);
}

WControl::~WControl() {
    // Destroy the window while this is still a WControl, so that the
    // subclassing and the tooltip are undone by this class's OnDestroy.
    destroying = true;
    if (hwnd) DestroyWindow(hwnd);
}

void WControl::Attach(int horizontal, int vertical, int iconId, int tooltipTextId) {
    Bind();
    auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    // If the window already runs the framework procedure, previousProc stays null and
    // DefaultHandler falls back to DefWindowProcA.
    if (current != WWindow::WindowProc) {
        previousProc = current;
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WWindow::WindowProc));
    }
    SetAnchors(horizontal, vertical);
    XRect bounds;
    // The control's present screen bounds become the layout that later parent resizes are measured
    // from.
    GetBounds(bounds);
    SetLayoutRect(bounds);
    if (iconId) {
        // The icon is set as a button image, so it only shows on controls that take BM_SETIMAGE.
        Send(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(WWindow::LoadIcon(iconId)));
    }
    if (tooltipTextId) {
        // Set even when no tooltip window exists; AddTool and RemoveTool then both do nothing.
        hasTooltip = true;
        AddTool(tooltipTextId);
    }
    // The range starts fully open, so SetValue clamps nothing until SetRange narrows it.
    minimum = INT32_MIN;
    maximum = INT32_MAX;
}

void WControl::Detach() {
    // After a first call previousProc is null and hasTooltip false, so a second call does nothing
    // more.
    if (!hwnd) return;
    // The tooltip subclasses the control on top of the framework; it has to
    // unhook itself before the control's own procedure is put back.
    if (hasTooltip) {
        RemoveTool();
        hasTooltip = false;
    }
    if (previousProc) {
        // The control's own procedure still needs to see its destruction.
        CallWindowProcA(previousProc, hwnd, WM_DESTROY, 0, 0);
        // From here on, messages go straight to the control's own procedure and no longer reach
        // the framework.
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc));
        previousProc = nullptr;
    }
}

void WControl::OnDestroy() {
    // Detach runs before the base class handles the destruction.
    Detach();
    WWindow::OnDestroy();
}

LRESULT WControl::HandleMessage(const WMessageRecord& record) {
    using MouseHandler = void (WControl::*)(WPARAM, int, int);
    // The button messages in their numeric order, WM_LBUTTONDOWN to WM_MBUTTONDBLCLK.
    static const MouseHandler kButtons[] = {
        &WControl::OnLButtonDown, &WControl::OnLButtonUp, &WControl::OnLButtonDblClk,
        &WControl::OnRButtonDown, &WControl::OnRButtonUp, &WControl::OnRButtonDblClk,
        &WControl::OnMButtonDown, &WControl::OnMButtonUp, &WControl::OnMButtonDblClk,
    };
    // Only the nine button messages from WM_LBUTTONDOWN to WM_MBUTTONDBLCLK are handled here;
    // mouse moves, the wheel and everything else go to the base class.
    if (record.message < WM_LBUTTONDOWN || record.message > WM_MBUTTONDBLCLK) {
        return WWindow::HandleMessage(record);
    }
    // The focus owner hears of the click before the handler runs. The table index is the message
    // minus WM_LBUTTONDOWN: WM_RBUTTONUP (0x205) minus 0x201 is 4, which picks OnRButtonUp.
    TellFocusOwner();
    (this->*kButtons[record.message - WM_LBUTTONDOWN])(record.wParam, SignedLow(record.lParam),
                                                       SignedHigh(record.lParam));
    return 0;
}

LRESULT WControl::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    // For a subclassed control, the system class's own procedure supplies the default behaviour.
    if (previousProc) return CallWindowProcA(previousProc, hwnd, message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void WControl::OnParentResized(int32_t width, int32_t height) {
    if (!anchored) return;
    // Offsets are taken from the parent size recorded with the layout, not from the last resize,
    // so repeated resizes never add up error. A layout of left 10, right 90 under a 200-wide
    // parent, anchored to move, becomes left 60, right 140 at width 250.
    const int32_t dx = width - parentWidth;
    const int32_t dy = height - parentHeight;
    XRect r = layoutRect;
    if (horizontalAnchor == kAnchorMove) {
        r.left += dx;
        r.right += dx;
    } else if (horizontalAnchor == kAnchorStretch) {
        // Stretching keeps the left edge and moves only the right one, so the width grows by dx.
        r.right += dx;
    }
    if (verticalAnchor == kAnchorMove) {
        r.top += dy;
        r.bottom += dy;
    } else if (verticalAnchor == kAnchorStretch) {
        r.bottom += dy;
    }
    SetBounds(r);
}

void WControl::SetAnchors(int horizontal, int vertical) {
    // Any value other than kAnchorMove or kAnchorStretch leaves that axis unchanged in
    // OnParentResized.
    horizontalAnchor = static_cast<uint8_t>(horizontal);
    verticalAnchor = static_cast<uint8_t>(vertical);
}

void WControl::SetLayoutRect(const XRect& screenRect) {
    if (!anchored) return;
    // Only a framework parent can give bounds and convert coordinates; without one the layout and
    // sizes are zeroed.
    WWindow* parent = FromHandle(GetParent());
    if (!parent) {
        parentWidth = 0;
        parentHeight = 0;
        layoutRect = XRect();
        return;
    }
    XRect parentBounds;
    parent->GetBounds(parentBounds);
    // The parent's outer size becomes the reference that later resize offsets are computed from.
    parentWidth = parentBounds.Width();
    parentHeight = parentBounds.Height();
    layoutRect = screenRect;
    // The rectangle moves from screen into parent client coordinates before the control is placed
    // there.
    parent->ScreenToClientRect(layoutRect);
    SetBounds(layoutRect);
}

void WControl::SetChecked(bool checked) {
    Send(BM_SETCHECK, checked ? BST_CHECKED : 0, 0);
}

bool WControl::IsChecked() {
    // The indeterminate state reads as false here.
    return Send(BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int WControl::GetId() const {
    return GetDlgCtrlID(hwnd);
}

void WControl::SetValue(int32_t value) {
    // With a range of 0 to 100, a value of 150 is written as 100 and -5 as 0.
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    SetDlgItemInt(GetParent(), GetId(), static_cast<UINT>(value), TRUE);
}

int32_t WControl::GetValue() {
    BOOL ok = FALSE;
    // Parsed as signed; text that is not a number leaves ok false and gives 0.
    UINT value = GetDlgItemInt(GetParent(), GetId(), &ok, TRUE);
    return ok ? static_cast<int32_t>(value) : 0;
}

void WControl::SetRange(int32_t low, int32_t high) {
    minimum = low;
    maximum = high;
    // Rereads the number shown and writes it back so that it obeys the new range at once.
    SetValue(GetValue());
}

// Defaults for controls without lists: input is ignored, the selection reads 0 and the list comes
// back empty.
void WControl::SetSelection(int) {}
int WControl::GetSelection() {
    return 0;
}
void WControl::SetItems(const std::vector<XString>&) {}
void WControl::GetItems(std::vector<XString>& items) {
    items.clear();
}

void WControl::Notify(UINT code) {
    NMHDR header{};
    header.hwndFrom = hwnd;
    header.idFrom = static_cast<UINT_PTR>(GetId());
    header.code = code;
    Send(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void WControl::NotifyParent(int code) {
    // The id goes in the low word and the code in the high word of wParam, with the control's
    // handle in lParam, the layout of a standard control notification.
    SendMessageA(GetParent(), WM_COMMAND, MAKEWPARAM(GetId(), code),
                 reinterpret_cast<LPARAM>(hwnd));
}

void WControl::TellFocusOwner() {
    HWND focus = GetFocus();
    // Nothing happens when no window has the focus or when this control has it.
    if (!focus || focus == hwnd) return;
    // Only a focus owner that is a framework control is told; other windows are left alone.
    if (auto* owner = dynamic_cast<WControl*>(FromHandle(focus))) owner->OnClickElsewhere();
}

void WControl::OnClickElsewhere() {}

void WControl::OnLButtonDown(WPARAM keys, int x, int y) {
    // Each button handler passes the message back to the control's own procedure, so a subclass
    // overrides only the buttons it changes.
    DefaultHandler(WM_LBUTTONDOWN, keys, JoinPoint(x, y));
}
void WControl::OnLButtonUp(WPARAM keys, int x, int y) {
    DefaultHandler(WM_LBUTTONUP, keys, JoinPoint(x, y));
}
void WControl::OnLButtonDblClk(WPARAM keys, int x, int y) {
    DefaultHandler(WM_LBUTTONDBLCLK, keys, JoinPoint(x, y));
}
void WControl::OnRButtonDown(WPARAM keys, int x, int y) {
    DefaultHandler(WM_RBUTTONDOWN, keys, JoinPoint(x, y));
}
void WControl::OnRButtonUp(WPARAM keys, int x, int y) {
    DefaultHandler(WM_RBUTTONUP, keys, JoinPoint(x, y));
}
void WControl::OnRButtonDblClk(WPARAM keys, int x, int y) {
    DefaultHandler(WM_RBUTTONDBLCLK, keys, JoinPoint(x, y));
}
void WControl::OnMButtonDown(WPARAM keys, int x, int y) {
    DefaultHandler(WM_MBUTTONDOWN, keys, JoinPoint(x, y));
}
void WControl::OnMButtonUp(WPARAM keys, int x, int y) {
    DefaultHandler(WM_MBUTTONUP, keys, JoinPoint(x, y));
}
void WControl::OnMButtonDblClk(WPARAM keys, int x, int y) {
    DefaultHandler(WM_MBUTTONDBLCLK, keys, JoinPoint(x, y));
}

void WControl::CreateTooltips(HWND owner) {
    // Tooltip controls are among the tab classes, which are registered before the window is made.
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof(INITCOMMONCONTROLSEX);
    classes.dwICC = ICC_TAB_CLASSES;
    InitCommonControlsEx(&classes);
    // Calling again replaces the handle kept here.
    gTooltips =
        WWindow::CreateWindow(TOOLTIPS_CLASSA, "", owner, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, TTS_ALWAYSTIP, 0, nullptr, nullptr);
}

HWND WControl::GetTooltips() {
    return gTooltips;
}

void WControl::AddTool(int textId) {
    if (!gTooltips) return;
    TOOLINFOA info{};
    info.cbSize = kToolInfoSize;
    // The tool is keyed by the control's handle under its parent, and the tooltip subclasses the
    // control to see its mouse messages.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = GetParent();
    info.uId = reinterpret_cast<UINT_PTR>(hwnd);
    info.hinst = WWindow::GetInstance();
    // The text is a string-resource id, loaded from the instance set above.
    info.lpszText = MAKEINTRESOURCEA(textId);
    SendMessageA(gTooltips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

void WControl::RemoveTool() {
    // The tooltip window goes away with its owner, which may be first.
    if (!gTooltips || !IsWindow(gTooltips)) return;
    TOOLINFOA info{};
    info.cbSize = kToolInfoSize;
    info.hwnd = GetParent();
    // Names the same parent and handle pair that AddTool registered.
    info.uId = reinterpret_cast<UINT_PTR>(hwnd);
    SendMessageA(gTooltips, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}
