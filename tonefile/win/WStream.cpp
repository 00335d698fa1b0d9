// clang-format off
// The system headers come first, so that their macros are gone before the
// framework's own names appear.
#include "framework/win/WinApi.h"
// clang-format on

#include "tonefile/win/WStream.h"

#include "framework/win/WError.h"

WStream::WStream(const char* path, uint8_t mode) : XStream(mode) {
    handle = CreateFileA(path, mode == kWrite ? GENERIC_WRITE : GENERIC_READ, 0, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) WError::ThrowFailure();
}

WStream::~WStream() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

void WStream::Write(const void* source, int32_t n) {
    if (n < 0) throw XError(XError::kBadAccess);
    DWORD written = 0;
    if (!WriteFile(handle, source, static_cast<DWORD>(n), &written, nullptr)) {
        WError::ThrowFailure();
    }
    // A disk file takes everything or fails; anything less is a full disk.
    if (written != static_cast<DWORD>(n)) WError::Throw(WError::kSystem, ERROR_HANDLE_DISK_FULL);
}

void WStream::Read(void* destination, int32_t n) {
    if (n < 0) throw XError(XError::kBadAccess);
    DWORD read = 0;
    if (!ReadFile(handle, destination, static_cast<DWORD>(n), &read, nullptr)) {
        WError::ThrowFailure();
    }
}

uint32_t WStream::MovePointer(int32_t distance, unsigned long method) {
    // The invalid position is also a valid answer for large files; only the
    // last error tells them apart.
    WError::ClearLastError();
    DWORD at = SetFilePointer(handle, distance, nullptr, method);
    if (at == INVALID_SET_FILE_POINTER) WError::ThrowLastError();
    return at;
}

void WStream::SetPosition(int32_t offset) {
    MovePointer(offset, FILE_BEGIN);
}

int32_t WStream::GetPosition() {
    return Offset(MovePointer(0, FILE_CURRENT));
}

void WStream::SetLength(int32_t length) {
    int32_t at = GetPosition();
    SetPosition(length);
    if (!SetEndOfFile(handle)) WError::ThrowFailure();
    SetPosition(at);
}

int32_t WStream::GetLength() {
    int32_t at = GetPosition();
    uint32_t end = MovePointer(0, FILE_END);
    SetPosition(at);
    return Offset(end);
}

int32_t WStream::Offset(uint32_t position) {
    // Offsets are signed 32-bit; a file beyond them cannot be handled and
    // must not look like a short or negative one.
    if (position > static_cast<uint32_t>(INT32_MAX)) {
        WError::Throw(WError::kSystem, ERROR_FILE_TOO_LARGE);
    }
    return static_cast<int32_t>(position);
}
