/*
 * Raises POSIX failures as PError carrying an errno value, and describes a code with the system's
 * own text.
 */
#include "tonefile/posix/PError.h"

#include <cerrno>
#include <cstring>

#include "tonefile/XString.h"

void PError::Throw(int number) {
    throw PError(number);
}

void PError::ThrowErrno() {
    // A zero errno becomes EIO, so the thrown error never carries code 0.
    Throw(errno != 0 ? errno : EIO);
}

bool PError::GetMessageText(XString& text) const {
    text = std::strerror(code);
    return true;
}
