/*
 * Gathers big-endian output in a 64 KiB buffer and hands it to the owned XStream in Flush. base is
 * the file offset of the buffer's first byte, so Position is base plus the bytes waiting; Seek
 * flushes first so nothing pending lands at the new position.
 */
#include "tonefile/XSetStream.h"

#include <cstring>

#include "framework/XError.h"
#include "tonefile/XFile.h"
#include "tonefile/XStream.h"

XSetStream::XSetStream(XFile& target) : file(target.OpenStream(XStream::kWrite)) {
    try {
        // A failed constructor runs no destructor, so the opened stream is deleted here before the
        // error goes on.
        buffer.SetSize(kBufferSize);
    } catch (...) {
        delete file;
        throw;
    }
}

XSetStream::~XSetStream() {
    // A destructor may run while another error travels, so the last
    // hand-over must not throw; callers that care have flushed already.
    try {
        Flush();
    } catch (...) {
    }
    delete file;
}

void XSetStream::PutByte(uint8_t value) {
    // Each Put flushes only when its bytes would not fit, so a value is never split across two
    // writes.
    if (kBufferSize - count < 1) Flush();
    buffer.Data()[count++] = value;
}

void XSetStream::PutUInt16(uint16_t value) {
    if (kBufferSize - count < 2) Flush();
    uint8_t* p = buffer.Data() + count;
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
    count += 2;
}

void XSetStream::PutUInt32(uint32_t value) {
    if (kBufferSize - count < 4) Flush();
    uint8_t* p = buffer.Data() + count;
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
    count += 4;
}

void XSetStream::PutBytes(const void* source, int32_t n) {
    if (n < 0 || (n > 0 && !source)) throw XError(XError::kBadAccess);
    if (n == 0) return;
    if (n <= kBufferSize - count) {
        std::memcpy(buffer.Data() + count, source, static_cast<size_t>(n));
        count += n;
        return;
    }
    Flush();
    // A block larger than the whole buffer is written straight through after the pending bytes,
    // keeping the order.
    if (n <= kBufferSize) {
        std::memcpy(buffer.Data(), source, static_cast<size_t>(n));
        count = n;
    } else {
        file->Write(source, n);
        base += n;
    }
}

void XSetStream::Flush() {
    if (count == 0) return;
    file->Write(buffer.Data(), count);
    base += count;
    count = 0;
}

void XSetStream::Seek(int32_t position) {
    Flush();
    file->SetPosition(position);
    // The stream's own position is taken as the new base, in case it differs from the one asked
    // for.
    base = file->GetPosition();
}
