#include "framework/win/WFrameControl.h"

#include <vector>

namespace {

// Keeps a device context's state (its clipping) for the duration of a scope.
class SavedDC {
  public:
    explicit SavedDC(HDC dc) : dc(dc), saved(SaveDC(dc)) {}
    SavedDC(const SavedDC&) = delete;
    SavedDC& operator=(const SavedDC&) = delete;
    ~SavedDC() {
        if (saved) RestoreDC(dc, saved);
    }

  private:
    HDC dc;
    int saved;
};

// A solid brush deleted with the scope.
class SolidBrush {
  public:
    explicit SolidBrush(COLORREF colour) : brush(CreateSolidBrush(colour)) {}
    SolidBrush(const SolidBrush&) = delete;
    SolidBrush& operator=(const SolidBrush&) = delete;
    ~SolidBrush() {
        if (brush) DeleteObject(brush);
    }
    HBRUSH Get() const { return brush; }

  private:
    HBRUSH brush;
};

BOOL CALLBACK CollectSibling(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

}  // namespace

WFrameControl::WFrameControl(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height,
                             int id, int horizontalAnchor, int verticalAnchor)
    : WControl("BUTTON", parent, x, y, width, height, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, id,
               horizontalAnchor, verticalAnchor, 0, 0) {
    Invalidate(true);
}

void WFrameControl::OnEraseBackground(HDC dc) {
    SavedDC state(dc);
    XRect bounds;
    GetBounds(bounds);
    HWND parent = GetParent();
    std::vector<HWND> siblings;
    EnumChildWindows(parent, CollectSibling, reinterpret_cast<LPARAM>(&siblings));
    for (HWND sibling : siblings) {
        if (sibling == hwnd || ::GetParent(sibling) != parent) continue;
        RECT r{0, 0, 0, 0};
        GetWindowRect(sibling, &r);
        XRect overlap(r.left, r.top, r.right, r.bottom);
        if (!overlap.Intersect(bounds)) continue;
        XRect covered(r.left, r.top, r.right, r.bottom);
        ScreenToClientRect(covered);
        ExcludeClipRect(dc, covered.left, covered.top, covered.right, covered.bottom);
    }
    SolidBrush face(GetSysColor(COLOR_BTNFACE));
    RECT client{0, 0, 0, 0};
    GetClientRect(hwnd, &client);
    if (face.Get()) FillRect(dc, &client, face.Get());
}
