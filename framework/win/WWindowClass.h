#pragma once

#include "framework/win/WinApi.h"

// The one window class that framework windows are made with.
class WWindowClass {
  public:
    static constexpr const char* kName = "WWindowClass";

    // Registers the class in the application instance unless it is there
    // already; a failure throws the system error.
    static void Register();
    // Brings forward a framework window with this title; false when there is none.
    static bool ActivateExisting(const char* title);
};
