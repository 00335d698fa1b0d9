#include "tonefile/XGetStream.h"

#include <cstring>

#include "framework/XError.h"
#include "tonefile/XFile.h"
#include "tonefile/XStream.h"

namespace {

// Reads that leave less than this much of the buffer free bypass it.
constexpr int32_t kBypassMargin = 100;

// Reads n bytes at the file's position into destination, of which the file
// holds `held`; the rest reads as zero instead of whatever the destination
// held before.
void ReadHeld(XStream& file, int32_t held, uint8_t* destination, int32_t n) {
    if (held < 0) held = 0;
    if (held > n) held = n;
    if (held > 0) file.Read(destination, held);
    if (held < n) std::memset(destination + held, 0, static_cast<size_t>(n - held));
}

}  // namespace

XGetStream::XGetStream(XFile& source) : file(source.OpenStream(XStream::kRead)) {
    try {
        buffer.SetSize(kBufferSize);
    } catch (...) {
        delete file;
        throw;
    }
}

XGetStream::~XGetStream() {
    delete file;
}

int32_t XGetStream::Length() {
    return file->GetLength();
}

uint16_t XGetStream::GetUInt16() {
    uint8_t local[2];
    const uint8_t* b = local;
    if (Available() >= 2) {
        b = buffer.Data() + index;
        index += 2;
    } else {
        GetBytes(local, 2);
    }
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

uint32_t XGetStream::GetUInt32() {
    uint8_t local[4];
    const uint8_t* b = local;
    if (Available() >= 4) {
        b = buffer.Data() + index;
        index += 4;
    } else {
        GetBytes(local, 4);
    }
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | b[3];
}

void XGetStream::GetBytes(void* destination, int32_t n) {
    if (n < 0 || (n > 0 && !destination)) throw XError(XError::kBadAccess);
    uint8_t* out = static_cast<uint8_t*>(destination);
    int32_t m = valid - index;
    // A request that the buffer holds takes only what it asked for.
    if (n <= m) {
        if (n > 0) std::memcpy(out, buffer.Data() + index, static_cast<size_t>(n));
        index += n;
        return;
    }
    if (m > 0) std::memcpy(out, buffer.Data() + index, static_cast<size_t>(m));
    base += valid;
    index = valid = 0;
    n -= m;
    out += m;
    int32_t held = file->GetLength() - base;
    if (n < kBufferSize - kBypassMargin) {
        // Refill with as much as the file holds, but at least n bytes; the
        // part beyond the end of the file reads as zero.
        int32_t r = held;
        if (r > kBufferSize) r = kBufferSize;
        if (r < n) r = n;
        ReadHeld(*file, held, buffer.Data(), r);
        valid = r;
        std::memcpy(out, buffer.Data(), static_cast<size_t>(n));
        index = n;
    } else {
        ReadHeld(*file, held, out, n);
        base += n;
    }
}

void XGetStream::Seek(int32_t position) {
    if (base <= position && position - base < valid) {
        index = position - base;
        return;
    }
    file->SetPosition(position);
    base = file->GetPosition();
    index = valid = 0;
}
