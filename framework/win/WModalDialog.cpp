/*
 * Runs a modal dialog. Run passes the object to the template dialog procedure through
 * DialogBoxParamA. OK, Cancel and the close box all reach End, whose EndDialog makes Run return
 * the result.
 */
#include "framework/win/WModalDialog.h"

#include "framework/XError.h"
#include "framework/win/WError.h"

WModalDialog::~WModalDialog() = default;

int WModalDialog::Run(int templateId, HWND owner) {
    WError::ClearLastError();
    const INT_PTR result = DialogBoxParamA(GetInstance(), MAKEINTRESOURCEA(templateId), owner,
                                           DialogProc, reinterpret_cast<LPARAM>(this));
    if (result == -1) {
        WError::ThrowLastError();
        // Reached only if ThrowLastError returns; the failure is still thrown.
        throw XError(XError::kGeneric);
    }
    return static_cast<int>(result);
}

void WModalDialog::End(int result) {
    if (hwnd) EndDialog(hwnd, result);
}

void WModalDialog::OnDestroy() {
    // The base OnDestroy is not called, so the object is never deleted here.
    if (hwnd) SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    hwnd = nullptr;
}

void WModalDialog::OnCommand(HWND control, WPARAM wParam, int notification) {
    switch (LOWORD(wParam)) {
        case IDOK:
            OnOK();
            return;
        case IDCANCEL:
            OnCancel();
            return;
        default:
            WTemplateWindow::OnCommand(control, wParam, notification);
    }
}

void WModalDialog::OnClose() {
    OnCancel();
}

void WModalDialog::OnOK() {
    End(IDOK);
}

void WModalDialog::OnCancel() {
    End(IDCANCEL);
}
