#pragma once

#include <cstdint>
#include <vector>

#include "framework/XInterface.h"

class WControl;
class WWindow;

// The interface services on top of the main window: controls are the
// framework controls among its children, found by child id; an id without
// such a control is quiet (setters do nothing, getters answer 0, false or
// empty).
class WInterface : public XInterface {
  public:
    explicit WInterface(WWindow* window) : window(window) {}
    // Leaves the window alone; it belongs to itself.
    ~WInterface() override {}

    // Places the window from a saved rectangle, fitted into the work area of
    // the monitor it falls on (or the nearest): the size is kept when it
    // fits, else shrunk to the work area. An empty rectangle changes nothing.
    void SetWindowBounds(const XRect& rect, bool maximize) override;
    // The restored rectangle and whether the window is maximised.
    void GetWindowBounds(XRect& rect, bool& maximized) override;
    XControl* GetControl(int32_t id) override;
    void EnableControl(int32_t id, bool enable) override;
    bool IsControlEnabled(int32_t id) override;
    void SetControlValue(int32_t id, int32_t value) override;
    int32_t GetControlValue(int32_t id) override;
    void SetControlChecked(int32_t id, bool checked) override;
    bool IsControlChecked(int32_t id) override;
    void SetControlSelection(int32_t id, int32_t index) override;
    int32_t GetControlSelection(int32_t id) override;
    void SetControlText(int32_t id, const XString& text) override;
    // Empties the text when there is no control.
    void GetControlText(int32_t id, XString& text) override;
    void SetControlItems(int32_t id, const std::vector<XString>& items) override;
    // Empties the list when there is no control.
    void GetControlItems(int32_t id, std::vector<XString>& items) override;
    // A warning box owned by the main window.
    void ShowMessage(const XString& title, const XString& text) override;
    // A hidden WProgress owned by the caller, with the main window as owner.
    XProgress* CreateProgress(const XString& title, uint8_t mode, bool cancellable) override;

  private:
    // The framework control with that child id, or null.
    WControl* Find(int32_t id) const;

    WWindow* window;  // not owned
};
