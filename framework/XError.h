#pragma once

#include <cstdint>

class XString;

// A failure of the framework, identified by a small code. Error objects are
// plain values: they are thrown by value and copied, never deleted through a
// base pointer. The application and the Windows layer derive their own.
class XError {
  public:
    enum Code : int32_t {
        kNoError = 0,
        kCancelled = 1,
        kNoMemory = 2,
        kBadAccess = 3,
        kGeneric = 4,
    };

    explicit XError(int32_t code = kGeneric) : code(code) {}

    // Throws an XError with the code; code 0 is no error and returns.
    static void Throw(uint8_t code);

    // Replaces the text with the code's message. False means nothing is
    // worth telling the user (a cancellation).
    virtual bool GetMessageText(XString& text) const;

    int32_t code;
};
