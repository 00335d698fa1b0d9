#pragma once

#include <cstdint>
#include <vector>

#include "framework/XRect.h"
#include "framework/win/WWindow.h"
#include "tonefile/XString.h"

// A child window, usually one of the system's controls, made into a framework
// window: bound to its object, subclassed through the framework procedure,
// kept in place when the parent is resized, with a uniform value interface
// and an optional tooltip.
class WControl : public WWindow {
  public:
    // Anchors, per axis: what the control does when the parent's right
    // (bottom) edge moves.
    enum Anchor : int {
        kAnchorKeep = 0,     // keeps its position and size
        kAnchorMove = 1,     // moves with the edge
        kAnchorStretch = 2,  // stretches with the edge
    };

    WControl();
    // Creates the control (a null class name means the framework class) and
    // attaches it.
    WControl(const char* className, HWND parent, int32_t x, int32_t y, int32_t width,
             int32_t height, DWORD style, DWORD extendedStyle, int id, int horizontalAnchor,
             int verticalAnchor, int iconId, int tooltipTextId);
    // Wraps a window made by other means.
    WControl(HWND existing, int horizontalAnchor, int verticalAnchor, int iconId,
             int tooltipTextId);
    ~WControl() override;

    LRESULT HandleMessage(const WMessageRecord& record) override;
    // Undoes the subclassing and removes the tooltip, then unbinds.
    void OnDestroy() override;
    // Places the control by its anchors, always from the first recorded layout.
    void OnParentResized(int32_t width, int32_t height) override;
    // The control's own procedure when subclassed, otherwise DefWindowProcA.
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual void SetChecked(bool checked);
    virtual bool IsChecked();
    // Writes the number clamped to the range.
    virtual void SetValue(int32_t value);
    // The number shown; text that is not a number gives 0.
    virtual int32_t GetValue();
    // Sets the range and clamps the number shown.
    virtual void SetRange(int32_t minimum, int32_t maximum);
    virtual void SetSelection(int index);
    virtual int GetSelection();
    virtual void SetItems(const std::vector<XString>& items);
    virtual void GetItems(std::vector<XString>& items);
    virtual void SetAnchors(int horizontal, int vertical);
    // Records the layout (a screen rectangle) that anchoring starts from and
    // moves the control there; only for controls of a framework parent.
    virtual void SetLayoutRect(const XRect& screenRect);
    // Sends WM_NOTIFY with the code to the control itself.
    virtual void Notify(UINT code);
    // Sends WM_COMMAND with the code to the parent.
    virtual void NotifyParent(int code);
    // Binds and subclasses the window, records its layout, sets its icon and
    // tooltip and opens the value range.
    virtual void Attach(int horizontalAnchor, int verticalAnchor, int iconId, int tooltipTextId);
    // Tells the control that holds the keyboard focus that the user clicked elsewhere.
    virtual void TellFocusOwner();
    // The user clicked another control while this one held the focus.
    virtual void OnClickElsewhere();
    // Mouse buttons: keys, then x and y in client coordinates (signed).
    virtual void OnLButtonDown(WPARAM keys, int x, int y);
    virtual void OnLButtonUp(WPARAM keys, int x, int y);
    virtual void OnLButtonDblClk(WPARAM keys, int x, int y);
    virtual void OnRButtonDown(WPARAM keys, int x, int y);
    virtual void OnRButtonUp(WPARAM keys, int x, int y);
    virtual void OnRButtonDblClk(WPARAM keys, int x, int y);
    virtual void OnMButtonDown(WPARAM keys, int x, int y);
    virtual void OnMButtonUp(WPARAM keys, int x, int y);
    virtual void OnMButtonDblClk(WPARAM keys, int x, int y);

    // Makes the process's tooltip window, owned by the main window.
    static void CreateTooltips(HWND owner);
    static HWND GetTooltips();

    int GetId() const;
    WNDPROC GetPreviousProc() const { return previousProc; }
    const XRect& GetLayoutRect() const { return layoutRect; }

  protected:
    // The coordinates a mouse message packs into its lParam; both are signed,
    // so positions left of or above the control come out negative.
    static int SignedLow(LPARAM value) { return static_cast<int16_t>(LOWORD(value)); }
    static int SignedHigh(LPARAM value) { return static_cast<int16_t>(HIWORD(value)); }

    WNDPROC previousProc = nullptr;  // null when the window used the framework procedure
    bool anchored = true;
    uint8_t horizontalAnchor = 0;
    uint8_t verticalAnchor = 0;
    bool hasTooltip = false;
    int32_t parentWidth = 0;  // the parent's outer size when the layout was recorded
    int32_t parentHeight = 0;
    XRect layoutRect;  // in the parent's client coordinates at that time
    int32_t minimum = 0;
    int32_t maximum = 0;

  private:
    void AddTool(int textId);
    void RemoveTool();
    // Undoes what Attach did to the window; safe to call twice.
    void Detach();
};
