/*
 * Serves a fixed byte buffer as a read-only XFile. Each OpenStream returns a new MemoryStream over
 * the same bytes with its own position, so streams do not disturb one another.
 */
#pragma once

// A file served from memory, for the fuzz harnesses: reading only.

#include <cstdint>
#include <cstring>

#include "tonefile/XFile.h"
#include "tonefile/XStream.h"

class MemoryStream : public XStream {
  public:
    MemoryStream(const uint8_t* data, int32_t size) : data(data), size(size) {}
    void Read(void* destination, int32_t n) override {
        // A read that runs past the end copies only the bytes left, and one at or past the end
        // copies nothing; the rest of destination is left untouched.
        const int32_t held = n < size - position ? n : size - position;
        if (held > 0) std::memcpy(destination, data + position, static_cast<size_t>(held));
        position += held > 0 ? held : 0;
    }
    // Clamping to the end makes later reads yield nothing.
    void SetPosition(int32_t offset) override { position = offset < size ? offset : size; }
    int32_t GetPosition() override { return position; }
    int32_t GetLength() override { return size; }

  private:
    const uint8_t* data;  // not owned
    int32_t size;
    int32_t position = 0;
};

class MemoryFile : public XFile {
  public:
    MemoryFile(const uint8_t* data, int32_t size) : data(data), size(size) {}
    XStream* OpenStream(uint8_t) override { return new MemoryStream(data, size); }

  private:
    const uint8_t* data;  // not owned
    int32_t size;
};
