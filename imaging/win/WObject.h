#pragma once

#include <cstdint>

#include "framework/win/WinApi.h"

// A graphics object deleted with its wrapper.
class WObject {
  public:
    explicit WObject(HGDIOBJ handle = nullptr) : handle(handle) {}
    WObject(const WObject&) = delete;
    WObject& operator=(const WObject&) = delete;
    virtual ~WObject();

    HGDIOBJ Handle() const { return handle; }

  protected:
    HGDIOBJ handle;  // owned; may be null
};

// A brush made from a style, a colour and a hatch; a failure raises the last
// system error.
class WBrush : public WObject {
  public:
    WBrush(UINT style, COLORREF colour, ULONG_PTR hatch);

    HBRUSH Brush() const { return static_cast<HBRUSH>(handle); }
};

// A bitmap handle, usually from CreateDisplayBitmap.
class WBitmap : public WObject {
  public:
    explicit WBitmap(HBITMAP bitmap) : WObject(bitmap) {}

    HBITMAP Bitmap() const { return static_cast<HBITMAP>(handle); }
};
