// clang-format off
// The system headers come first, so that their macros are gone before the
// framework's own names appear.
#include "framework/win/WinApi.h"
// clang-format on

#include "framework/win/WError.h"

#include "tonefile/XString.h"

namespace {

// FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
// FORMAT_MESSAGE_FROM_SYSTEM
constexpr DWORD kSystemMessage = 0x1300;

}  // namespace

void WError::Throw(uint8_t source, int32_t code) {
    throw WError(source, code);
}

void WError::ThrowLastError() {
    DWORD number = GetLastError();
    // A zero number means nothing was recorded, and the call returns without throwing.
    if (number != 0) Throw(kSystem, static_cast<int32_t>(number));
}

void WError::ThrowFailure() {
    // Reached only when ThrowLastError returned because the last error was 0.
    ThrowLastError();
    throw XError(kGeneric);
}

void WError::ThrowDialogError() {
    DWORD number = CommDlgExtendedError();
    if (number != 0) Throw(kCommonDialog, static_cast<int32_t>(number));
}

void WError::ClearLastError() {
    // Clearing it before a call lets a later ThrowLastError report only what that call set.
    SetLastError(0);
}

bool WError::GetMessageText(XString& text) const {
    // Other sources get one fixed text and still report success.
    if (source != kSystem) {
        text = "エラーが発生しました。";
        return true;
    }
    char* message = nullptr;
    // The system allocates the buffer and returns the text's length in n; the buffer is freed with
    // LocalFree.
    DWORD n = FormatMessageA(kSystemMessage, nullptr, static_cast<DWORD>(code), 0,
                             reinterpret_cast<char*>(&message), 0, nullptr);
    if (n > 0 && message) {
        try {
            text = XString(message, static_cast<int32_t>(n));
        } catch (...) {
            LocalFree(message);
            throw;
        }
    }
    if (message) LocalFree(message);
    // True even when the system had no text and text was left as it was.
    return true;
}
