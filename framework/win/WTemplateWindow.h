#pragma once

#include <cstdint>

#include "framework/win/WWindow.h"

// A modeless dialog built from a dialog template and bound to its object like
// every framework window. Messages reach the object through the template
// dialog procedure; a message that ends in DefaultHandler is left to the
// dialog manager's own processing.
class WTemplateWindow : public WWindow {
  public:
    // Creates the dialog from the program's template, owned by owner (may be
    // null); throws when the dialog cannot be made.
    WTemplateWindow(int templateId, HWND owner);
    // Destroys the dialog while the object is still a template window, so
    // its last messages take the dialog's routing.
    ~WTemplateWindow() override;

    // WM_INITDIALOG goes to OnInitDialog, everything else to the window
    // routing.
    LRESULT HandleMessage(const WMessageRecord& record) override;
    // Marks the message as not handled, so the dialog manager processes it.
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Moves the dialog without activating it: a dialog that is placed while
    // hidden must not take the activation from its owner, which some systems
    // do for any window moved without SWP_NOACTIVATE.
    void SetBounds(const XRect& rect) override;
    // The dialog is made: centres it over its owner and answers FALSE, so
    // the dialog manager does not put the focus on one of its controls while
    // the dialog is still hidden.
    virtual void OnInitDialog(WPARAM focus, LPARAM parameter);

    // The procedure of every template window.
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  protected:
    // For a dialog that another call makes (a modal one); binds on WM_INITDIALOG.
    WTemplateWindow() = default;

    int32_t handled = 0;  // what the dialog procedure answers for the current message
};
