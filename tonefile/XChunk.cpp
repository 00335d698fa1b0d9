#include "tonefile/XChunk.h"

#include <exception>

#include "tonefile/XGetStream.h"
#include "tonefile/XSetStream.h"

XChunk::XChunk(XSetStream& stream, uint32_t id, uint16_t type, uint8_t role)
    : stream(&stream),
      start(stream.Position()),
      id(id),
      type(type),
      role(role),
      uncaught(std::uncaught_exceptions()) {
    stream.PutUInt32(kHeaderSize);
    stream.PutUInt32(id);
    stream.PutUInt16(role);
    stream.PutUInt16(type);
    // The size is written when the chunk closes; skip its 4 bytes.
    stream.Flush();
    stream.Seek(start + static_cast<int32_t>(kHeaderSize));
}

XChunk::~XChunk() noexcept(false) {
    if (std::uncaught_exceptions() > uncaught) return;
    if (role == kGroupStart) {
        XChunk marker(*stream, id, type, kGroupEnd);
    }
    const int32_t endPosition = stream->Position();
    stream->Flush();
    stream->Seek(start + 12);
    stream->PutUInt32(
        static_cast<uint32_t>(endPosition - (start + static_cast<int32_t>(kHeaderSize))));
    stream->Flush();
    stream->Seek(endPosition);
}

XFindChunk::XFindChunk(XGetStream& stream)
    : stream(&stream), start(stream.Position()), end(stream.Length()), cursor(start) {}

XFindChunk::~XFindChunk() {
    try {
        stream->Seek(start);
    } catch (...) {
        // The walk is over either way; a failed repositioning shows at the
        // caller's next read.
    }
}

bool XFindChunk::First() {
    cursor = start;
    return Next();
}

bool XFindChunk::Next() {
    if (static_cast<uint32_t>(cursor) >= static_cast<uint32_t>(end)) return false;
    stream->Seek(cursor);
    if (stream->GetUInt32() != XChunk::kHeaderSize) return false;
    const uint32_t newId = stream->GetUInt32();
    const uint8_t newRole = static_cast<uint8_t>(stream->GetUInt16());
    if (newRole == XChunk::kGroupEnd) {
        id = newId;
        role = newRole;
        return false;
    }
    const uint16_t newType = stream->GetUInt16();
    const uint32_t newSize = stream->GetUInt32();
    // A size that carries the cursor past the largest position would wrap
    // it back to this header or before and repeat the walk forever.
    const int64_t next = static_cast<int64_t>(cursor) + XChunk::kHeaderSize + newSize;
    if (next > INT32_MAX) return false;
    id = newId;
    role = newRole;
    type = newType;
    size = newSize;
    cursor = static_cast<int32_t>(next);
    return true;
}
