#include "framework/win/WFittedText.h"

#include "imaging/win/WObject.h"
#include "tonefile/XString.h"

namespace {

// The device context of a window, released with the guard.
class StWindowDC {
  public:
    explicit StWindowDC(HWND window) : window(window), dc(GetDC(window)) {}
    ~StWindowDC() {
        if (dc) ReleaseDC(window, dc);
    }
    StWindowDC(const StWindowDC&) = delete;
    StWindowDC& operator=(const StWindowDC&) = delete;

    HDC Get() const { return dc; }

  private:
    HWND window;
    HDC dc;
};

// How wide the text is drawn in the font.
int32_t TextWidth(HDC dc, HGDIOBJ font, const XString& text) {
    const HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent{0, 0};
    GetTextExtentPoint32A(dc, text.CStr(), text.Length(), &extent);
    SelectObject(dc, previous);
    return extent.cx;
}

}  // namespace

WFittedText::WFittedText(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height,
                         DWORD style, DWORD extendedStyle, int id, int horizontalAnchor,
                         int verticalAnchor, int tooltipTextId, HFONT font)
    : WControl("STATIC", parent, x, y, width, height, style, extendedStyle, id, horizontalAnchor,
               verticalAnchor, 0, tooltipTextId),
      font(font) {
    SetFont(font);
}

WFittedText::~WFittedText() = default;

LRESULT WFittedText::HandleMessage(const WMessageRecord& record) {
    const LRESULT result = WControl::HandleMessage(record);
    if (hwnd && (record.message == WM_SETTEXT || record.message == WM_SIZE)) Fit();
    return result;
}

void WFittedText::Fit() {
    RECT area{0, 0, 0, 0};
    GetClientRect(hwnd, &area);
    const int32_t room = area.right - area.left;
    XString text;
    GetText(text);
    StWindowDC dc(hwnd);
    if (!dc.Get()) return;

    std::unique_ptr<WObject> chosen;
    if (TextWidth(dc.Get(), font, text) > room) {
        // Narrower glyphs of the same height, one step of average width at
        // a time, down to the narrowest the face has.
        LOGFONTA shape{};
        TEXTMETRICA metrics{};
        const HGDIOBJ previous = SelectObject(dc.Get(), font);
        GetTextMetricsA(dc.Get(), &metrics);
        SelectObject(dc.Get(), previous);
        GetObjectA(font, sizeof shape, &shape);
        for (LONG width = metrics.tmAveCharWidth - 1; width >= 1; --width) {
            shape.lfWidth = width;
            auto candidate = std::make_unique<WObject>(CreateFontIndirectA(&shape));
            if (!candidate->Handle()) break;
            chosen = std::move(candidate);
            if (TextWidth(dc.Get(), chosen->Handle(), text) <= room) break;
        }
    }
    // The control lets go of the font in use before it is deleted.
    SetFont(chosen ? static_cast<HFONT>(chosen->Handle()) : font);
    narrowed = std::move(chosen);
}
