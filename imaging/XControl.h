#pragma once

// Base of the platform-free controls; the window side completes them.
class XControl {
  public:
    XControl() = default;
    XControl(const XControl&) = delete;
    XControl& operator=(const XControl&) = delete;
    virtual ~XControl();
};
