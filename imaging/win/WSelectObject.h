#pragma once

#include "framework/win/WinApi.h"

// Selects an object into a device context for the life of the wrapper and
// selects the replaced one back afterwards. When the selection fails the
// wrapper raises the last system error and restores nothing.
class WSelectObject {
  public:
    WSelectObject(HDC dc, HGDIOBJ object);
    WSelectObject(const WSelectObject&) = delete;
    WSelectObject& operator=(const WSelectObject&) = delete;
    virtual ~WSelectObject();

    bool IsSelected() const { return dc != nullptr; }

  private:
    HDC dc = nullptr;  // set only once the selection succeeded
    HGDIOBJ previous = nullptr;
};
