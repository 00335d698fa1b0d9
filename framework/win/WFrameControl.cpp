/*
 * Draws a group box whose background erase paints the button face colour over the client area,
 * while clipping out each sibling window that overlaps the box, so controls lying on the box are
 * not painted over. The DC's clip state is saved for the erase and restored when it returns, so
 * the exclusions do not outlast it.
 */
#include "framework/win/WFrameControl.h"

#include <vector>

#include "imaging/win/WObject.h"
#include "imaging/win/WWindowDC.h"

namespace {

// Keeps a device context's state (its clipping) for the duration of a scope.
class SavedDC {
  public:
    // SaveDC answers 0 on failure; the destructor then restores nothing.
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
    WWindowDC target(dc, false);
    XRect bounds;
    GetBounds(bounds);
    HWND parent = GetParent();
    std::vector<HWND> siblings;
    EnumChildWindows(parent, CollectSibling, reinterpret_cast<LPARAM>(&siblings));
    for (HWND sibling : siblings) {
        // EnumChildWindows also lists grandchildren, so only windows with the same parent count as
        // siblings; the box itself is skipped.
        if (sibling == hwnd || ::GetParent(sibling) != parent) continue;
        RECT r{0, 0, 0, 0};
        GetWindowRect(sibling, &r);
        XRect overlap(r.left, r.top, r.right, r.bottom);
        if (!overlap.Intersect(bounds)) continue;
        XRect covered(r.left, r.top, r.right, r.bottom);
        ScreenToClientRect(covered);
        target.ExcludeClipRect(covered);
    }
    WBrush face(BS_SOLID, GetSysColor(COLOR_BTNFACE), 0);
    XRect client;
    GetClientBounds(client);
    target.FillRect(client, face.Brush());
}
