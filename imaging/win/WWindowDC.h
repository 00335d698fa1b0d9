#pragma once

#include "framework/XRect.h"
#include "framework/win/WinApi.h"

// A device context to draw in: either one given to the wrapper (a paint
// context, not deleted) or a new memory context compatible with it (owned).
// Failed drawing calls raise the last system error.
class WWindowDC {
  public:
    WWindowDC(HDC dc, bool compatible);
    WWindowDC(const WWindowDC&) = delete;
    WWindowDC& operator=(const WWindowDC&) = delete;
    virtual ~WWindowDC();

    HDC Handle() const { return dc; }

    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    // An empty rectangle draws nothing.
    void FillRect(const XRect& rect, HBRUSH brush);
    void DrawEdge(const XRect& rect, UINT edge, UINT flags);
    void ExcludeClipRect(const XRect& rect);
    // Copies the bitmap from (sourceX, sourceY) into the rectangle; a null
    // bitmap draws nothing.
    void DrawBitmap(const XRect& rect, HBITMAP bitmap, int32_t sourceX, int32_t sourceY);

  private:
    HWND window = nullptr;  // not used in this system
    bool owned = false;
    HDC dc = nullptr;
};
