#pragma once

#include <memory>

#include "framework/win/WControl.h"

class WObject;

// A static text that always shows its whole text: in the font it is given
// while the text fits its width, else in the same face narrowed until it
// does. It fits again whenever its text or its size changes.
class WFittedText : public WControl {
  public:
    WFittedText(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height, DWORD style,
                DWORD extendedStyle, int id, int horizontalAnchor, int verticalAnchor,
                int tooltipTextId, HFONT font);
    ~WFittedText() override;

    // Passes every message on; a new text or size fits the font again.
    LRESULT HandleMessage(const WMessageRecord& record) override;

  private:
    void Fit();

    HFONT font;                         // the font given; not owned
    std::unique_ptr<WObject> narrowed;  // the narrowed font in use, or null
};
