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

    // Why a file was refused, as the reader that refused it tells it, so
    // that a caller can say more than the message of the code. Errors that
    // refuse no file carry kNoReason.
    enum Reason : uint8_t {
        kNoReason = 0,
        kNotImage = 1,         // of no image format read here
        kDamagedBitmap = 2,    // a bitmap that cannot be followed, or of a kind not read
        kDamagedPng = 3,       // a PNG image that fails its checks or its decoding
        kTooLarge = 4,         // larger than the limit of its use
        kNotToneData = 5,      // not a tone data file
        kDamagedToneData = 6,  // a tone data file that cannot be read as its items say
    };

    // Where the text of an error comes from: the framework's message of the
    // code, the application's, or a text of the error's own (the system's
    // description of its number, or what a reader found wrong).
    enum TextSource : uint8_t {
        kFrameworkText = 0,
        kApplicationText = 1,
        kOwnText = 2,
    };

    explicit XError(int32_t code = kGeneric, Reason why = kNoReason) : code(code), why(why) {}

    // Throws an XError with the code; code 0 is no error and returns.
    static void Throw(uint8_t code);

    // Replaces the text with the code's message. False means nothing is
    // worth telling the user (a cancellation).
    virtual bool GetMessageText(XString& text) const;
    virtual TextSource GetTextSource() const { return kFrameworkText; }

    int32_t code;
    Reason why;
};
