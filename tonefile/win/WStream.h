#pragma once

#include "tonefile/XStream.h"

// A stream on an existing Windows file, opened without sharing for reading
// (mode 0) or writing (mode 1).
class WStream : public XStream {
  public:
    WStream(const char* path, uint8_t mode);
    ~WStream() override;

    void Write(const void* source, int32_t n) override;
    void Read(void* destination, int32_t n) override;
    void SetPosition(int32_t offset) override;
    int32_t GetPosition() override;
    void SetLength(int32_t length) override;
    int32_t GetLength() override;

  private:
    // Moves the file pointer and answers the new position.
    uint32_t MovePointer(int32_t distance, unsigned long method);
    // The position as an offset; raises when it does not fit.
    static int32_t Offset(uint32_t position);

    void* handle;  // owned; INVALID_HANDLE_VALUE when not open
};
