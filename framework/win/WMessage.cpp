/*
 * Runs each queued message through a fixed sequence: wheel rerouting, accelerator translation,
 * dialog keyboard handling, then translation and dispatch. Get or Peek fills msg and sets pending;
 * each step that consumes the message clears pending, so the later steps in Process skip it. Run
 * is the main loop. PumpPending drains the queue during long work, and when it removes a quit
 * message it hands that message back to Run through the two file-level variables.
 */
#include "framework/win/WMessage.h"

#include "framework/win/WError.h"
#include "framework/win/WWheelRouter.h"

namespace {
// A quit message taken by the pump of long work. The main loop honours it as
// soon as it runs again, instead of waiting for a quit that will never come.
bool gQuitTaken = false;
int32_t gQuitCode = 0;
}  // namespace

WMessage::WMessage(HWND dialogWindow, HWND acceleratorWindow, HACCEL accelerators)
    : dialogWindow(dialogWindow),
      acceleratorWindow(acceleratorWindow),
      accelerators(accelerators) {}

bool WMessage::Get(HWND window, UINT first, UINT last) {
    WError::ClearLastError();
    BOOL result = GetMessageA(&msg, window, first, last);
    // GetMessageA answers -1 on failure; true is returned only if ThrowLastError comes back.
    if (result == -1) {
        WError::ThrowLastError();
        return true;
    }
    if (result) {
        pending = true;
    } else {
        exitCode = static_cast<int32_t>(msg.wParam);
    }
    return result != 0;
}

bool WMessage::Peek(HWND window, UINT first, UINT last, UINT removeFlags) {
    if (!PeekMessageA(&msg, window, first, last, removeFlags)) return false;
    if (msg.message == WM_QUIT) {
        exitCode = static_cast<int32_t>(msg.wParam);
    } else {
        pending = true;
    }
    return true;
}

bool WMessage::TranslateAccelerators(HWND window, HACCEL table) {
    if (!pending) return true;
    int result = TranslateAcceleratorA(window, table, &msg);
    if (result) pending = false;
    return result != 0;
}

bool WMessage::DialogMessage(HWND window) {
    if (!pending) return true;
    BOOL result = IsDialogMessageA(window, &msg);
    if (result) pending = false;
    return result != 0;
}

bool WMessage::Dispatch() {
    if (pending) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        pending = false;
    }
    return true;
}

void WMessage::Process() {
    // The wheel is readdressed first, so the later steps see its new target window.
    if (pending) WWheelRouter::Route(msg);
    if (acceleratorWindow && accelerators) TranslateAccelerators(acceleratorWindow, accelerators);
    if (dialogWindow) DialogMessage(dialogWindow);
    Dispatch();
}

bool WMessage::Run() {
    for (;;) {
        // A pump has already removed the quit message, so GetMessageA would otherwise wait for one
        // that never comes.
        if (gQuitTaken) {
            gQuitTaken = false;
            exitCode = gQuitCode;
            return false;
        }
        if (!Get(nullptr, 0, 0)) return false;
        Process();
    }
}

bool WMessage::PumpPending() {
    while (Peek(nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            gQuitTaken = true;
            gQuitCode = exitCode;
            return false;
        }
        Process();
    }
    return true;
}
