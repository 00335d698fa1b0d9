#pragma once

#include "framework/win/WTemplateWindow.h"

// A modal dialog built from a dialog template: Run shows it over its owner
// (disabled meanwhile) and returns when End is called. The object lives
// outside the dialog, usually on the caller's stack; the window's end does
// not delete it.
class WModalDialog : public WTemplateWindow {
  public:
    WModalDialog() = default;
    ~WModalDialog() override;

    // Shows the dialog of the program's template and runs it until End;
    // returns End's result. Throws when the dialog cannot be made.
    int Run(int templateId, HWND owner);
    // Closes the dialog; Run returns the result.
    void End(int result);

    // Unbinds without deleting the object.
    void OnDestroy() override;
    // OK (also Enter) and Cancel (also Escape and the close box) reach OnOK
    // and OnCancel; other commands the usual way.
    void OnCommand(HWND control, WPARAM wParam, int notification) override;
    void OnClose() override;
    // The default ends the dialog with IDOK.
    virtual void OnOK();
    // The default ends the dialog with IDCANCEL.
    virtual void OnCancel();
};
