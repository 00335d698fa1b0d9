#pragma once

#include <cstdint>
#include <vector>

#include "framework/XRect.h"
#include "tonefile/XString.h"

class XControl;
class XError;
class XProgress;

// What the application's command logic may ask of the user interface: place
// the main window, read and write controls addressed by their child id, warn
// the user and make a progress display. The defaults do nothing and answer
// the neutral value, so a missing control is always quiet.
class XInterface {
  public:
    XInterface() = default;
    XInterface(const XInterface&) = delete;
    XInterface& operator=(const XInterface&) = delete;
    virtual ~XInterface() {}

    // Places the main window from a saved normal rectangle; an empty one
    // leaves the window where it is.
    virtual void SetWindowBounds(const XRect& rect, bool maximize) {
        (void)rect;
        (void)maximize;
    }
    // The main window's normal rectangle and whether it is maximised.
    virtual void GetWindowBounds(XRect& rect, bool& maximized) {
        (void)rect;
        (void)maximized;
    }
    // The platform-free side of a control, or null.
    virtual XControl* GetControl(int32_t id) {
        (void)id;
        return nullptr;
    }
    virtual void EnableControl(int32_t id, bool enable) {
        (void)id;
        (void)enable;
    }
    virtual bool IsControlEnabled(int32_t id) {
        (void)id;
        return false;
    }
    virtual void SetControlValue(int32_t id, int32_t value) {
        (void)id;
        (void)value;
    }
    virtual int32_t GetControlValue(int32_t id) {
        (void)id;
        return 0;
    }
    virtual void SetControlChecked(int32_t id, bool checked) {
        (void)id;
        (void)checked;
    }
    virtual bool IsControlChecked(int32_t id) {
        (void)id;
        return false;
    }
    virtual void SetControlSelection(int32_t id, int32_t index) {
        (void)id;
        (void)index;
    }
    virtual int32_t GetControlSelection(int32_t id) {
        (void)id;
        return 0;
    }
    virtual void SetControlText(int32_t id, const XString& text) {
        (void)id;
        (void)text;
    }
    // Leaves the text unchanged when there is nothing to read.
    virtual void GetControlText(int32_t id, XString& text) {
        (void)id;
        (void)text;
    }
    virtual void SetControlItems(int32_t id, const std::vector<XString>& items) {
        (void)id;
        (void)items;
    }
    // Leaves the list unchanged when there is nothing to read.
    virtual void GetControlItems(int32_t id, std::vector<XString>& items) {
        (void)id;
        (void)items;
    }
    // A warning for the user under the given title.
    virtual void ShowMessage(const XString& title, const XString& text) {
        (void)title;
        (void)text;
    }
    // The warning of an error, text being its message: shown as any other
    // warning, unless the interface keeps more of the error.
    virtual void ShowError(const XString& title, const XString& text, const XError& error) {
        (void)error;
        ShowMessage(title, text);
    }
    // A new progress display owned by the caller, or null.
    virtual XProgress* CreateProgress(const XString& title, uint8_t mode, bool cancellable) {
        (void)title;
        (void)mode;
        (void)cancellable;
        return nullptr;
    }
};
