#pragma once

#include <cstdint>

#include "tonefile/XFile.h"
#include "tonefile/XStream.h"

// An output stream that counts the bytes written and keeps the length,
// storing nothing: the writers' cost without the disk's.
class CountingStream : public XStream {
  public:
    CountingStream() : XStream(kWrite) {}
    void Write(const void*, int32_t n) override {
        position += n;
        if (position > length) length = position;
    }
    void SetPosition(int32_t offset) override { position = offset; }
    int32_t GetPosition() override { return position; }
    void SetLength(int32_t value) override { length = value; }
    int32_t GetLength() override { return length; }

  private:
    int32_t position = 0;
    int32_t length = 0;
};

// A file whose streams count bytes.
class CountingFile : public XFile {
  public:
    XStream* OpenStream(uint8_t) override { return new CountingStream; }
};
