#pragma once

#include "framework/XError.h"

// A failure of a POSIX call, carrying its errno value as the code.
class PError : public XError {
  public:
    explicit PError(int number) : XError(number) {}

    [[noreturn]] static void Throw(int number);
    // Throws with the current errno.
    [[noreturn]] static void ThrowErrno();

    // The system's description of the number.
    bool GetMessageText(XString& text) const override;
    TextSource GetTextSource() const override { return kOwnText; }
};
