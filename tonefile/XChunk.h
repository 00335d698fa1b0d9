#pragma once

#include <cstdint>

class XGetStream;
class XSetStream;

// One chunk written on an output stream: a 16-byte header (header size 16,
// id, role, type, payload size; big-endian) followed by the payload that the
// caller writes through the stream. The payload size is fixed up when the
// chunk goes out of scope, so the file must be seekable. Chunks nest by
// scope: a chunk opened while another is open lies in the other's payload.
class XChunk {
  public:
    enum Role : uint8_t {
        kPlain = 0,
        kGroupStart = 1,  // its payload is chunks ending with an end marker
        kGroupEnd = 2,    // the end marker: the group's id and type, no payload
    };
    static constexpr uint32_t kHeaderSize = 16;

    // Writes the header with a placeholder size and leaves the stream at the
    // first payload byte.
    XChunk(XSetStream& stream, uint32_t id, uint16_t type, uint8_t role = kPlain);
    XChunk(const XChunk&) = delete;
    XChunk& operator=(const XChunk&) = delete;
    // Closes a group with its end marker and writes the payload size. When
    // an error is already travelling it does nothing: the file is abandoned
    // and a second error must not escape.
    virtual ~XChunk() noexcept(false);

  private:
    XSetStream* stream;  // not owned
    int32_t start;       // stream position of the header
    uint32_t id;
    uint16_t type;
    uint8_t role;
    int uncaught;  // errors travelling when the chunk was opened
};

// Walks the chunks of an input stream one header at a time. A group's
// chunks are walked by a second finder made at the group's payload; it stops
// at the end marker.
class XFindChunk {
  public:
    // Starts at the stream's current position.
    explicit XFindChunk(XGetStream& stream);
    XFindChunk(const XFindChunk&) = delete;
    XFindChunk& operator=(const XFindChunk&) = delete;
    // Puts the stream back where the finder was made.
    virtual ~XFindChunk();

    // Back to the first chunk, then Next.
    virtual bool First();
    // Reads the header at the cursor. True: a chunk was found, its fields
    // are set and the stream stands at its first payload byte. False: the
    // sequence is over (end of file, a header size other than 16, an end
    // marker, or a payload size that reaches beyond any file position).
    virtual bool Next();

    uint32_t Id() const { return id; }
    uint16_t Type() const { return type; }
    uint8_t Role() const { return role; }
    uint32_t Size() const { return size; }
    // The stream position of the next header.
    int32_t Cursor() const { return cursor; }

  private:
    XGetStream* stream;  // not owned
    int32_t start;
    int32_t end;  // length of the whole file
    int32_t cursor;
    uint32_t id = 0;
    uint16_t type = 0;
    uint8_t role = 0;
    uint32_t size = 0;
};
