#pragma once

#include <functional>
#include <string>
#include <thread>

#include "framework/win/WinApi.h"

// Drives a modal dialog that the test's thread is about to run: a helper
// thread waits for the top-level dialog window with the given title, lets it
// settle, hands it to `act` (on the helper thread; it should close the
// dialog) and records whether it came. A dialog still open a few seconds
// later is cancelled, so a failing test never hangs in a modal loop. The
// destructor waits for the helper.
class DialogDriver {
  public:
    DialogDriver(const std::string& title, std::function<void(HWND dialog)> act)
        : thread([this, title, act] { Drive(title, act); }) {}
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;
    ~DialogDriver() { thread.join(); }

    // True once the dialog was seen; read it after the modal call returned.
    bool Found() const { return found; }
    // True when the dialog had to be cancelled because act left it open.
    bool Forced() const { return forced; }

  private:
    void Drive(const std::string& title, const std::function<void(HWND)>& act) {
        HWND dialog = nullptr;
        for (int i = 0; i < 500 && !dialog; ++i) {
            dialog = FindWindowA("#32770", title.c_str());
            if (!dialog) Sleep(20);
        }
        if (!dialog) return;
        found = true;
        // A dialog is found by its title while it still sets up its fields;
        // it shows once that is done.
        for (int i = 0; i < 500 && IsWindow(dialog) && !IsWindowVisible(dialog); ++i) Sleep(20);
        Sleep(200);
        act(dialog);
        for (int i = 0; i < 150 && IsWindow(dialog); ++i) Sleep(20);
        while (IsWindow(dialog)) {
            forced = true;
            // Whatever the dialog shows on top of itself goes first.
            HWND top = GetLastActivePopup(dialog);
            PostMessageA(top ? top : dialog, WM_COMMAND, IDCANCEL, 0);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            Sleep(200);
        }
    }

    volatile bool found = false;
    volatile bool forced = false;
    std::thread thread;
};
