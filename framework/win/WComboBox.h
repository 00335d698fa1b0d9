#pragma once

#include "framework/win/WControl.h"

// A drop-down list of texts.
class WComboBox : public WControl {
  public:
    WComboBox(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height, DWORD style,
              DWORD extendedStyle, int id, int horizontalAnchor, int verticalAnchor,
              int tooltipTextId);

    void SetSelection(int index) override;
    int GetSelection() override;
    // Replaces the list, keeping the order given.
    void SetItems(const std::vector<XString>& items) override;
    void GetItems(std::vector<XString>& items) override;
};
