// The program's entry: one instance, the framework prepared, the main window
// built and the message loop run until the window posts the quit message.

#include "app/win/WKMWindow.h"
#include "framework/XError.h"
#include "framework/win/WMessage.h"
#include "framework/win/WProgress.h"
#include "framework/win/WWindowClass.h"
#include "framework/win/WinApi.h"
#include "tonefile/XImageDecoder.h"
#include "tonefile/XString.h"
#include "tonefile/wic/WPngDecoder.h"
#include "tonefile/win/WFile.h"

namespace {

// The progress dialog's template and the ids of its Cancel button and bar.
const int kProgressTemplate = 129;
const int kProgressCancel = 2;
const int kProgressBar = 1020;

// Errors that escape the start-up go to a box without owner window.
void ReportStartError(const XError& error) {
    XString text;
    error.GetMessageText(text);
    MessageBoxA(nullptr, text.CStr(), "\x83\x47\x83\x89\x81\x5B" /* エラー */,
                MB_OK | MB_ICONWARNING);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    if (WWindowClass::ActivateExisting(WKMWindow::kTitle)) return 0;
    try {
        WWindow::SetInstance(instance, previous, commandLine, showCommand);
        WWindowClass::Register();
        InitCommonControls();
        WProgress::SetTemplate(kProgressTemplate, kProgressCancel, kProgressBar);
        XFile::SetFactory(WFile::Make);
        XImageDecoder::SetPngFactory(WPngDecoder::Make);
        // The window belongs to itself: closing it deletes the object.
        auto* window = new WKMWindow();
        window->ShowFirst();
        WMessage loop(window->Handle(), window->Handle(), window->Accelerators());
        loop.Run();
        return loop.exitCode;
    } catch (const XError& error) {
        ReportStartError(error);
    } catch (...) {
        ReportStartError(XError(XError::kGeneric));
    }
    return 0;
}
