#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "framework/XError.h"
#include "framework/XInterface.h"
#include "imaging/XImagePreview.h"

// An interface without windows: it keeps, for each control id it was told
// about, what a real control would show (enable state, text, selection,
// check, list items and value), and records the messages it was asked to
// show. The command line tool and the tests drive the application's command
// handler through it exactly as the main window does.
class XHeadlessInterface : public XInterface {
  public:
    // A warning; for the warning of an error, also what the error told of
    // itself, so that a caller can choose its own words from it.
    struct Message {
        XString title;
        XString text;
        bool fromError = false;
        XError::TextSource source = XError::kFrameworkText;
        int32_t code = 0;
        XError::Reason why = XError::kNoReason;
    };
    typedef std::function<XProgress*(const XString& title, uint8_t mode, bool cancellable)>
        ProgressMaker;

    XHeadlessInterface() = default;

    // Declares a control; operations on ids never declared are quiet, as on
    // a window that lacks the control. A declared control starts enabled,
    // empty, unchecked and without selection (-1).
    void AddControl(int32_t id);
    // Declares a control whose platform-free side is the given object (not
    // owned).
    void AddControl(int32_t id, XControl* control);
    // Declares every control of the main window, the two image previews
    // included; the previews have no view area, so they keep their image,
    // scale and tools but draw nothing.
    void AddMainWindowControls();

    bool HasControl(int32_t id) const { return controls.count(id) != 0; }

    // What ShowMessage was asked to show, oldest first.
    const std::vector<Message>& Messages() const { return messages; }
    void ClearMessages() { messages.clear(); }
    // The titles CreateProgress was asked for, oldest first.
    const std::vector<XString>& ProgressTitles() const { return progressTitles; }
    // Makes the progress displays that CreateProgress returns; without a
    // maker it returns null and long work runs without progress.
    void SetProgressMaker(ProgressMaker maker) { progressMaker = maker; }

    void SetWindowBounds(const XRect& rect, bool maximize) override;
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
    void GetControlText(int32_t id, XString& text) override;
    void SetControlItems(int32_t id, const std::vector<XString>& items) override;
    void GetControlItems(int32_t id, std::vector<XString>& items) override;
    void ShowMessage(const XString& title, const XString& text) override;
    void ShowError(const XString& title, const XString& text, const XError& error) override;
    XProgress* CreateProgress(const XString& title, uint8_t mode, bool cancellable) override;

  private:
    struct Control {
        bool enabled = true;
        bool checked = false;
        int32_t selection = -1;
        XString text;
        std::vector<XString> items;
        XControl* side = nullptr;  // not owned
    };

    Control* Find(int32_t id);

    std::map<int32_t, Control> controls;
    std::vector<Message> messages;
    std::vector<XString> progressTitles;
    ProgressMaker progressMaker;
    XRect windowRect;
    bool windowMaximized = false;
    XImagePreview tonePreview;
    XImagePreview thumbnailPreview;
};
