/*
 * Forwards window, control and message requests to the owned interface in ui, after a null check
 * in each method. Without an interface the getters answer false, 0, null, an empty rectangle, text
 * or list. SetInterface manages ownership and calls the OnAttach hook. Command reaches the virtual
 * DoCommand only while an interface is attached.
 */
#include "framework/XCommand.h"

#include "framework/XError.h"

XCommand::~XCommand() {
    delete ui;
}

void XCommand::SetInterface(XInterface* newInterface) {
    // Attaching the interface already held must not free it under the caller.
    if (newInterface != ui) delete ui;
    ui = newInterface;
    // Re-attaching the same interface runs OnAttach again; passing null deletes the old interface
    // and skips OnAttach.
    if (ui) OnAttach();
}

void XCommand::Command(int32_t id, void* argument) {
    if (ui) DoCommand(id, argument);
}

void XCommand::ReportError(const XString& title, const XError& error) {
    if (!ui) return;
    XString text;
    // GetMessageText answers false for a cancellation, so nothing is shown then.
    if (error.GetMessageText(text)) ui->ShowError(title, text, error);
}

void XCommand::SetWindowBounds(const XRect& rect, bool maximize) {
    if (ui) ui->SetWindowBounds(rect, maximize);
}

void XCommand::GetWindowBounds(XRect& rect, bool& maximized) {
    if (ui) {
        ui->GetWindowBounds(rect, maximized);
        return;
    }
    // Without an interface the outputs are reset, unlike XInterface's default, which leaves them
    // as they were.
    rect = XRect();
    maximized = false;
}

XControl* XCommand::GetControl(int32_t id) {
    return ui ? ui->GetControl(id) : nullptr;
}

void XCommand::EnableControl(int32_t id, bool enable) {
    if (ui) ui->EnableControl(id, enable);
}

bool XCommand::IsControlEnabled(int32_t id) {
    return ui ? ui->IsControlEnabled(id) : false;
}

void XCommand::SetControlValue(int32_t id, int32_t value) {
    if (ui) ui->SetControlValue(id, value);
}

int32_t XCommand::GetControlValue(int32_t id) {
    return ui ? ui->GetControlValue(id) : 0;
}

void XCommand::SetControlChecked(int32_t id, bool checked) {
    if (ui) ui->SetControlChecked(id, checked);
}

bool XCommand::IsControlChecked(int32_t id) {
    return ui ? ui->IsControlChecked(id) : false;
}

void XCommand::SetControlSelection(int32_t id, int32_t index) {
    if (ui) ui->SetControlSelection(id, index);
}

int32_t XCommand::GetControlSelection(int32_t id) {
    return ui ? ui->GetControlSelection(id) : 0;
}

void XCommand::SetControlText(int32_t id, const XString& text) {
    if (ui) ui->SetControlText(id, text);
}

void XCommand::GetControlText(int32_t id, XString& text) {
    if (ui) {
        ui->GetControlText(id, text);
        return;
    }
    // Cleared only here; an attached interface that has nothing to read leaves the caller's text
    // unchanged.
    text = "";
}

void XCommand::SetControlItems(int32_t id, const std::vector<XString>& items) {
    if (ui) ui->SetControlItems(id, items);
}

void XCommand::GetControlItems(int32_t id, std::vector<XString>& items) {
    if (ui) {
        ui->GetControlItems(id, items);
        return;
    }
    items.clear();
}

void XCommand::ShowMessage(const XString& title, const XString& text) {
    if (ui) ui->ShowMessage(title, text);
}

XProgress* XCommand::CreateProgress(const XString& title, uint8_t mode, bool cancellable) {
    // The caller owns the result and must handle null, which is answered whenever no interface is
    // attached.
    return ui ? ui->CreateProgress(title, mode, cancellable) : nullptr;
}
