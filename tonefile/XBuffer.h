#pragma once

#include <cstdint>

// An owned block of bytes.
class XBuffer {
  public:
    XBuffer() = default;
    explicit XBuffer(int32_t size);
    XBuffer(const XBuffer& other);
    XBuffer& operator=(const XBuffer& other);
    virtual ~XBuffer();

    // Discards the contents; for n > 0 allocates n uninitialised bytes.
    // Raises kNoMemory and leaves the buffer empty when that fails.
    void SetSize(int32_t n);
    // Keeps the first min(n, size) bytes; n <= 0 empties the buffer. On
    // failure raises kNoMemory and keeps the old block.
    void Resize(int32_t n);
    void ZeroFill();

    // Copy n bytes in or out at an offset; kBadAccess when out of range.
    void WriteAt(int32_t offset, const void* source, int32_t n);
    void ReadAt(int32_t offset, void* destination, int32_t n) const;

    uint8_t* Data() { return data; }
    const uint8_t* Data() const { return data; }
    int32_t Size() const { return size; }

  private:
    uint8_t* data = nullptr;  // owned; null when empty
    int32_t size = 0;
};
