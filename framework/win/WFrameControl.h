#pragma once

#include "framework/win/WControl.h"

// A group box whose background leaves the controls lying on it alone.
class WFrameControl : public WControl {
  public:
    WFrameControl(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height, int id,
                  int horizontalAnchor, int verticalAnchor);

    // Fills the box with the button face colour except where sibling
    // controls overlap it.
    void OnEraseBackground(HDC dc) override;
};
