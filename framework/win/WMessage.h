#pragma once

#include <cstdint>

#include "framework/win/WinApi.h"

// One message record and the steps every message goes through: the wheel
// readdressed to the control under the pointer, accelerators,
// dialog-style keyboard handling, translation and dispatch. Serves the main
// loop (Run) and the short pump of long work (PumpPending).
class WMessage {
  public:
    // Null handles leave out the dialog or the accelerator step.
    WMessage(HWND dialogWindow, HWND acceleratorWindow, HACCEL accelerators);

    // Waits for a message; false for the quit message, whose code goes to
    // exitCode. A failure of the system throws its error.
    bool Get(HWND window, UINT first, UINT last);
    // Takes a message if there is one; the quit message sets exitCode only.
    bool Peek(HWND window, UINT first, UINT last, UINT removeFlags);
    // Each step below returns true when there was nothing left to do or the
    // step consumed the message.
    bool TranslateAccelerators(HWND window, HACCEL table);
    bool DialogMessage(HWND window);
    bool Dispatch();
    void Process();

    // Processes messages until the quit message; returns false. Ends at once
    // when a pump below has already taken the quit message.
    virtual bool Run();
    // Processes what is queued; false when the quit message came, true when
    // the queue is empty.
    virtual bool PumpPending();

    bool pending = false;  // msg holds a message that no step consumed yet
    MSG msg{};
    int32_t exitCode = 0;  // the quit message's code, once it came
    HWND dialogWindow;
    HWND acceleratorWindow;
    HACCEL accelerators;
};
