#pragma once

#include <cstdint>

#include "tonefile/XBuffer.h"

class XFile;
class XStream;

// Buffered big-endian output to a file.
class XSetStream {
  public:
    static constexpr int32_t kBufferSize = 65536;

    // Opens the file for writing (it must exist).
    explicit XSetStream(XFile& target);
    XSetStream(const XSetStream&) = delete;
    XSetStream& operator=(const XSetStream&) = delete;
    // Hands over what is pending and closes the file. Errors of that last
    // hand-over are swallowed; call Flush first to see them.
    virtual ~XSetStream();

    int32_t Position() const { return base + count; }

    void PutByte(uint8_t value);
    void PutUInt16(uint16_t value);
    void PutUInt32(uint32_t value);
    void PutBytes(const void* source, int32_t n);

    void Flush();
    void Seek(int32_t position);

    // The underlying stream, for setting the file length when done.
    XStream& Stream() { return *file; }

  private:
    XStream* file;  // owned
    XBuffer buffer;
    int32_t base = 0;   // file offset of buffer byte 0
    int32_t count = 0;  // bytes waiting in buffer
};
