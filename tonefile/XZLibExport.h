#pragma once

#include <zlib.h>

#include <cstdint>

#include "tonefile/XBuffer.h"

class XSetStream;

// One compressed block in an output stream: a big-endian 4-byte byte count,
// then one complete zlib stream. Creating the object opens the block, Write
// feeds it, destroying it finishes the zlib stream and writes the count.
class XZLibExport {
  public:
    static constexpr int32_t kOutputSize = 65536;

    explicit XZLibExport(XSetStream& stream);
    XZLibExport(const XZLibExport&) = delete;
    XZLibExport& operator=(const XZLibExport&) = delete;
    // Finishes the zlib stream and writes the count. When an error is
    // already travelling only zlib is released: the block is abandoned and
    // no second error may escape.
    virtual ~XZLibExport() noexcept(false);

    // Compresses the pending input; true while more input is accepted,
    // false once the zlib stream has ended.
    virtual bool Pump();
    // Makes the bytes zlib's pending input; they are read in place.
    virtual void SetInput(const void* bytes, int32_t count);
    // No more input: the next Pump finishes the zlib stream.
    virtual void MarkEnd();

    // Compresses all count bytes; they need to stay valid only during the
    // call.
    void Write(const void* bytes, int32_t count);

  private:
    bool initialized = false;
    bool finishing = false;
    bool finished = false;
    z_stream zlib;
    XSetStream* stream;  // not owned
    XBuffer output;      // zlib's output area, reused
    int32_t start;       // stream position of the byte count
    int uncaught;        // errors travelling when the block was opened
};
