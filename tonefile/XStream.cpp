#include "tonefile/XStream.h"

// The base stream is a sink: it takes every write, delivers nothing and is
// always empty.

void XStream::Write(const void* source, int32_t n) {
    (void)source;
    (void)n;
}

void XStream::Read(void* destination, int32_t n) {
    (void)destination;
    (void)n;
}

void XStream::SetPosition(int32_t offset) {
    (void)offset;
}

int32_t XStream::GetPosition() {
    return 0;
}

void XStream::SetLength(int32_t length) {
    (void)length;
}

int32_t XStream::GetLength() {
    return 0;
}
