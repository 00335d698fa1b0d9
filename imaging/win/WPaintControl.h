#pragma once

#include "framework/win/WControl.h"

// A child window that paints itself: paint, mouse-move and capture-loss
// messages reach virtual operations, the mouse is captured while a button is
// held, and the background is the button face colour.
class WPaintControl : public WControl {
  public:
    // A framework-class child window at the given place in its parent.
    WPaintControl(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height, int id,
                  int horizontalAnchor, int verticalAnchor, int tooltipTextId);
    ~WPaintControl() override;

    LRESULT HandleMessage(const WMessageRecord& record) override;
    // Fills the client area with the button face colour.
    void OnEraseBackground(HDC dc) override;
    // A left press captures the mouse, takes the focus and notifies code 1.
    void OnLButtonDown(WPARAM keys, int x, int y) override;
    // A left release frees the mouse and notifies code 2.
    void OnLButtonUp(WPARAM keys, int x, int y) override;
    void OnLButtonDblClk(WPARAM keys, int x, int y) override;
    // The right button only captures the mouse while it is held.
    void OnRButtonDown(WPARAM keys, int x, int y) override;
    void OnRButtonUp(WPARAM keys, int x, int y) override;
    void OnRButtonDblClk(WPARAM keys, int x, int y) override;

    // WM_PAINT: begins painting, calls Paint and ends painting.
    virtual void OnPaintMessage();
    // Draws what the paint record asks for; the default draws nothing.
    virtual void Paint(PAINTSTRUCT& paint);
    // The mouse capture went to another window.
    virtual void OnCaptureChanged(HWND window);
    // The pointer moved (client coordinates, signed).
    virtual void OnMouseMove(WPARAM keys, int x, int y);

    // Codes sent to the parent with WM_COMMAND.
    static const int kLeftPressed = 1;
    static const int kLeftReleased = 2;

  protected:
    bool leftDown = false;   // left button held (mouse captured)
    bool rightDown = false;  // right button held (mouse captured)
};
