#pragma once

#include <cstdint>

#include "framework/XError.h"

// A failure reported by Windows: the error number together with where it was
// read from.
class WError : public XError {
  public:
    enum Source : uint8_t {
        kSystem = 0,        // GetLastError
        kCommonDialog = 1,  // CommDlgExtendedError
    };

    WError(uint8_t source, int32_t code) : XError(code), source(source) {}

    [[noreturn]] static void Throw(uint8_t source, int32_t code);
    // Throws the thread's last system error; returns when it is 0.
    static void ThrowLastError();
    // Throws the common dialogs' extended error; returns when it is 0 (the
    // user cancelled).
    static void ThrowDialogError();
    // For a call that reported failure: throws the last system error, or the
    // generic framework error when the system left that at 0, so that the
    // failure is never taken for success.
    [[noreturn]] static void ThrowFailure();
    static void ClearLastError();

    // The system's text for a system error (the text is left as it was when
    // the system has none); the generic framework text for dialog errors.
    bool GetMessageText(XString& text) const override;
    // A dialog error speaks with the framework's general message.
    TextSource GetTextSource() const override {
        return source == kSystem ? kOwnText : kFrameworkText;
    }

    uint8_t source;
};
