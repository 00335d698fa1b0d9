#pragma once

#include <cstdint>

// An open byte stream on a file. The platform file layers derive from it; the
// base class swallows writes and reports length 0.
class XStream {
  public:
    enum Mode : uint8_t { kRead = 0, kWrite = 1 };

    explicit XStream(uint8_t mode = kRead) : mode(mode) {}
    XStream(const XStream&) = delete;
    XStream& operator=(const XStream&) = delete;
    virtual ~XStream() {}

    // Writes all n bytes at the current position.
    virtual void Write(const void* source, int32_t n);
    // Reads n bytes at the current position; what lies past the end of the
    // file is not delivered.
    virtual void Read(void* destination, int32_t n);
    virtual void SetPosition(int32_t offset);
    virtual int32_t GetPosition();
    virtual void SetLength(int32_t length);
    virtual int32_t GetLength();

    uint8_t Mode() const { return mode; }

  protected:
    uint8_t mode;
};
