#include "framework/win/WProgress.h"

#include "framework/XError.h"
#include "framework/win/WMessage.h"

namespace {

struct Template {
    int templateId = 129;
    int cancelId = IDCANCEL;
    int barId = 1020;
};
Template gTemplate;

// The template's id, once the bar's window class (a common control) exists.
int ReadyTemplate() {
    static bool ready = false;
    if (!ready) {
        INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&classes);
        ready = true;
    }
    return gTemplate.templateId;
}

}  // namespace

void WProgress::SetTemplate(int templateId, int cancelId, int barId) {
    gTemplate.templateId = templateId;
    gTemplate.cancelId = cancelId;
    gTemplate.barId = barId;
}

WProgress::WProgress(const XString& title, uint8_t mode, bool cancellable, HWND owner)
    : XProgress(title, mode, cancellable), WTemplateWindow(ReadyTemplate(), owner), owner(owner) {
    // No system menu and not visible, whatever the template says.
    SetLong(GWL_STYLE, WS_POPUP | WS_CAPTION);
    // One unit of position is one pixel of the bar.
    if (HWND bar = GetItem(gTemplate.barId)) {
        RECT client;
        GetClientRect(bar, &client);
        scale = client.right - client.left;
    }
    // Non-zero means the owner was already disabled, for example by an outer
    // progress over the same owner.
    ownerWasEnabled = EnableWindow(owner, FALSE) == 0;
    SetBusyCursor(LoadCursorA(nullptr, IDC_WAIT));
}

WProgress::~WProgress() {
    // An owner that an outer progress still disables stays disabled.
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    SetBusyCursor(nullptr);
    // Setting the cursor where it already is makes the window under it
    // choose its cursor again at once, instead of at the next mouse move.
    POINT point;
    if (GetCursorPos(&point)) SetCursorPos(point.x, point.y);
}

void WProgress::Open() {
    SetBusyCursor(nullptr);
    SetText(title.CStr());
    if (HWND cancel = GetItem(gTemplate.cancelId)) EnableWindow(cancel, cancellable);
    if (HWND bar = GetItem(gTemplate.barId)) {
        SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, static_cast<WORD>(scale)));
        ShowPosition(bar);
    }
    Show();
}

void WProgress::RepeatUpdate(int32_t times) {
    // The progress side's update; the window side has one of the same name.
    if (times > 0) static_cast<XProgress*>(this)->Update();
}

void WProgress::Refresh() {
    if (ServiceDue()) {
        if (HWND bar = GetItem(gTemplate.barId)) ShowPosition(bar);
        Service();
    } else if (cancelRequested) {
        throw XError(XError::kCancelled);
    }
}

void WProgress::Poll() {
    if (ServiceDue()) {
        Service();
    } else if (cancelRequested) {
        throw XError(XError::kCancelled);
    }
}

int32_t WProgress::Now() {
    // timeGetTime costs far more than the tick count, and the show decision
    // needs no finer steps than the tick count's.
    const uint32_t tick = GetTickCount();
    if (!clockRead || tick != clockTick) {
        clock = static_cast<int32_t>(timeGetTime());
        clockTick = tick;
        clockRead = true;
    }
    return clock;
}

void WProgress::OnControlCommand(HWND control, int id, int notification) {
    if (id != gTemplate.cancelId) {
        WTemplateWindow::OnControlCommand(control, id, notification);
        return;
    }
    // The dialog manager reports Escape as this command even while the
    // button is disabled; work that cannot be cancelled ignores it.
    if (cancellable) cancelRequested = true;
}

void WProgress::OnDestroy() {
    destroying = true;
    WTemplateWindow::OnDestroy();
}

bool WProgress::ServiceDue() {
    const uint32_t tick = GetTickCount();
    if (serviced && tick - lastService < kServiceInterval) return false;
    serviced = true;
    lastService = tick;
    return true;
}

void WProgress::Service() {
    WMessage pump(hwnd, nullptr, nullptr);
    pump.PumpPending();
    const bool escape = cancellable && hwnd && IsActive() && (GetKeyState(VK_ESCAPE) & 0x8000) != 0;
    if (cancelRequested || escape) throw XError(XError::kCancelled);
}

void WProgress::ShowPosition(HWND bar) {
    SendMessageA(bar, PBM_SETPOS, static_cast<WORD>(Position()), 0);
}
