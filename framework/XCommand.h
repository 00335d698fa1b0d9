#pragma once

#include <cstdint>
#include <vector>

#include "framework/XInterface.h"

class XError;

// The portable end of the user interface: receives numbered commands from the
// window layer and does the application's work through the attached
// interface. Commands are ignored until an interface is attached.
class XCommand {
  public:
    XCommand() = default;
    XCommand(const XCommand&) = delete;
    XCommand& operator=(const XCommand&) = delete;
    virtual ~XCommand();

    // Takes ownership of the interface (null detaches), deleting the one
    // attached before, and calls OnAttach when there is a new one.
    void SetInterface(XInterface* newInterface);
    XInterface* Interface() const { return ui; }

    // Runs DoCommand only while an interface is attached.
    void Command(int32_t id, void* argument);

    // Shows the error's message under the title, unless the error has
    // nothing to tell (a cancellation) or no interface is attached.
    void ReportError(const XString& title, const XError& error);

    // Forwarders to the attached interface; without one they do nothing and
    // answer the neutral value.
    void SetWindowBounds(const XRect& rect, bool maximize);
    void GetWindowBounds(XRect& rect, bool& maximized);
    XControl* GetControl(int32_t id);
    void EnableControl(int32_t id, bool enable);
    bool IsControlEnabled(int32_t id);
    void SetControlValue(int32_t id, int32_t value);
    int32_t GetControlValue(int32_t id);
    void SetControlChecked(int32_t id, bool checked);
    bool IsControlChecked(int32_t id);
    void SetControlSelection(int32_t id, int32_t index);
    int32_t GetControlSelection(int32_t id);
    void SetControlText(int32_t id, const XString& text);
    void GetControlText(int32_t id, XString& text);
    void SetControlItems(int32_t id, const std::vector<XString>& items);
    void GetControlItems(int32_t id, std::vector<XString>& items);
    void ShowMessage(const XString& title, const XString& text);
    XProgress* CreateProgress(const XString& title, uint8_t mode, bool cancellable);

  protected:
    // Called right after an interface was attached; the first place where
    // the interface may be read.
    virtual void OnAttach() {}
    // Carries out one command; the argument's meaning depends on the id.
    virtual void DoCommand(int32_t id, void* argument) {
        (void)id;
        (void)argument;
    }

  private:
    XInterface* ui = nullptr;  // owned
};
