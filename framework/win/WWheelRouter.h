#pragma once

#include "framework/win/WinApi.h"

// Sends the mouse wheel to the framework control under the pointer, such as
// an image preview, rather than to the window that holds the keyboard focus,
// so that turning the wheel over a picture scrolls the picture wherever the
// focus is. Other wheel messages stay with the window the system chose.
class WWheelRouter {
  public:
    // Readdresses msg when it is a wheel message over an enabled framework
    // child window of this thread.
    static void Route(MSG& msg);
    // The framework child window of this thread that should receive a wheel
    // turned at the screen point, or null.
    static HWND TargetAt(POINT point);
};
