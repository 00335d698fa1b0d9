#pragma once

#include "tonefile/XStream.h"

// A stream on an existing POSIX file, opened for reading (mode 0) or writing
// (mode 1) and locked against other streams while open.
class PStream : public XStream {
  public:
    PStream(const char* path, uint8_t mode);
    ~PStream() override;

    void Write(const void* source, int32_t n) override;
    void Read(void* destination, int32_t n) override;
    void SetPosition(int32_t offset) override;
    int32_t GetPosition() override;
    void SetLength(int32_t length) override;
    int32_t GetLength() override;

  private:
    int descriptor = -1;  // owned
};
