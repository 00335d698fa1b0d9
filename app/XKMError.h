#pragma once

#include <cstdint>

#include "framework/XError.h"

// The application's own error: a small code whose message is the interface's
// Chinese text. It is caught as XError wherever the framework reports errors.
class XKMError : public XError {
  public:
    enum Code : uint8_t {
        kNotBitmap = 0,
        kSeveralImages = 1,
        kToneImageTooLarge = 2,
        kThumbnailTooLarge = 3,
        kNoToneImage = 4,
        kBadLineCount = 5,
        kBadDensity = 6,
    };

    explicit XKMError(uint8_t code, Reason why = kNoReason) : XError(code, why) {}

    // Throws for every code, 0 included: code 0 here means "not a BMP file",
    // not "no error".
    [[noreturn]] static void Throw(uint8_t code, Reason why = kNoReason);

    // Always true: every application error is worth telling the user.
    bool GetMessageText(XString& text) const override;
    TextSource GetTextSource() const override { return kApplicationText; }
};
