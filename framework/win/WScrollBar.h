#pragma once

#include "framework/win/WControl.h"

// A scroll bar 15 pixels thick along the right or bottom edge of its parent's
// client area, anchored to that edge.
class WScrollBar : public WControl {
  public:
    static const int32_t kThickness = 15;

    // Start and end both 0 span the whole edge, otherwise start .. end; inset
    // keeps a distance from the right (bottom) edge.
    WScrollBar(HWND parent, int id, bool vertical, int32_t start, int32_t end, int32_t inset);
    ~WScrollBar() override;

    int32_t GetPosition() const;
    // The bar is enabled exactly when the maximum reaches the page.
    void SetState(int32_t position, int32_t maximum, int32_t page);
};
