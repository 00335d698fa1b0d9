#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/win/WinApi.h"

// An 8-bit grey BMP file of the given size (a diagonal ramp), with the
// horizontal resolution in pixels per metre.
std::vector<uint8_t> GreyBitmap(int32_t width, int32_t height, int32_t pixelsPerMetre = 11811);

// A program built beside the tests, by its file name: the build tree's
// app folder (build/app/Kelpmill.exe, build/app/kelpmill-cli.exe).
std::string BuiltProgramPath(const char* fileName);

// Where the program keeps its preferences (in the Windows directory).
std::string PreferencesPath();

// The dialog boxes (message boxes among them) that a process shows now.
std::vector<HWND> DialogsOf(DWORD process);

// The text of a window, also of one in another process.
std::string WindowText(HWND window);

// The pixels the screen shows in the rectangle, row by row (0x00RRGGBB).
std::vector<uint32_t> ScreenPixels(const RECT& area);

// The ids of the window's visible child controls whose screen areas change
// when the whole window is painted afresh: what a repaint left behind.
// settle lets the paint reach the screen (pumps messages, or waits for
// another process).
std::vector<int> ControlsUnlikeAFreshPaint(HWND window, const std::function<void()>& settle);

// The message boxes shown while it lives: a background thread closes every
// dialog box of the watched process (ours by default) and keeps its caption
// and text, so that no test ever hangs on a box.
class BoxWatcher {
  public:
    struct Box {
        std::string caption;
        std::string text;
    };

    BoxWatcher();
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    std::vector<Box> Boxes();

  private:
    void Watch();

    std::atomic<bool> stop{false};
    std::mutex lock;
    std::vector<Box> boxes;
    std::thread thread;
};
