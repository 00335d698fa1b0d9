#pragma once

#include <cstdint>

#include "tonefile/XBuffer.h"

class XFile;
class XStream;

// Buffered big-endian input from a file.
class XGetStream {
  public:
    static constexpr int32_t kBufferSize = 65536;

    // Opens the file for reading (it must exist).
    explicit XGetStream(XFile& source);
    XGetStream(const XGetStream&) = delete;
    XGetStream& operator=(const XGetStream&) = delete;
    virtual ~XGetStream();

    int32_t Position() const { return base + index; }
    int32_t Available() const { return valid - index; }
    // The length of the file.
    int32_t Length();

    // The caller makes sure that Available() >= 1.
    uint8_t GetByte() { return buffer.Data()[index++]; }
    uint16_t GetUInt16();
    uint32_t GetUInt32();
    // Bytes past the end of the file read as zero.
    void GetBytes(void* destination, int32_t n);

    void Seek(int32_t position);

  private:
    XStream* file;  // owned
    XBuffer buffer;
    int32_t base = 0;   // file offset of buffer byte 0
    int32_t index = 0;  // next byte of buffer to hand out
    int32_t valid = 0;  // bytes of buffer that hold file data
};
