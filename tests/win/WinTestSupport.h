#pragma once

#include <string>
#include <vector>

#include "framework/XError.h"
#include "framework/win/WWindow.h"
#include "framework/win/WinApi.h"

// Sets the instance and registers the framework class (once per process).
void EnsureFramework();

// Takes every message waiting for this thread and dispatches it.
void DrainMessages();

// Counts the objects of a test window class that were destroyed.
struct DeleteCounter {
    int count = 0;
};

// A framework window that records errors instead of showing boxes and counts
// its deletion.
class TestWindow : public WWindow {
  public:
    TestWindow() = default;
    // A hidden popup at the given screen position (hidden windows come and go
    // without waiting for the X server).
    TestWindow(int x, int y, int width, int height, DeleteCounter* counter = nullptr,
               HWND parent = nullptr, DWORD style = WS_POPUP);
    ~TestWindow() override;

    void ReportError(const XError& error) override { reported.push_back(error.code); }

    std::vector<int32_t> reported;
    DeleteCounter* counter = nullptr;
};

// A screen-compatible bitmap in a memory context, filled with a stock brush,
// for reading back what a window draws into a context it is handed.
class MemoryCanvas {
  public:
    MemoryCanvas(int width, int height, int stockBrush);
    ~MemoryCanvas();
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    HDC dc = nullptr;

  private:
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

// The screen rectangle of a window in its parent's client coordinates.
RECT ChildRect(HWND child);

// A drop as the shell makes it: the drop header and the ANSI names, each
// terminated, with one more terminator at the end. The receiver releases it.
HDROP MakeDrop(const std::vector<std::string>& names);
