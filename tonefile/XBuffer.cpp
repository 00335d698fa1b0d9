/*
 * Holds one owned byte block that XMemory allocates and frees, with a null pointer and size 0
 * whenever it is empty. Any failed allocation raises kNoMemory, and any copy outside the block
 * raises kBadAccess. Copy assignment and Resize build the new block before freeing the old one, so
 * a failure leaves the buffer as it was. SetSize frees first, so a failure there leaves the buffer
 * empty.
 */
#include "tonefile/XBuffer.h"

#include <cstring>

#include "framework/XError.h"
#include "tonefile/XMemory.h"

namespace {

uint8_t* AllocateOrThrow(int32_t n) {
    uint8_t* block = XMemory::Allocate(static_cast<size_t>(n));
    if (!block) throw XError(XError::kNoMemory);
    return block;
}

// True when [offset, offset + n) lies inside a block of size bytes.
bool InRange(int32_t offset, int32_t n, int32_t size) {
    // Comparing n with size - offset rather than offset + n with size keeps the sum from
    // overflowing int32. Example: offset 10, n 5, size 12 gives 5 <= 2, which is false, so the
    // access is refused.
    return offset >= 0 && n >= 0 && offset <= size && n <= size - offset;
}

}  // namespace

XBuffer::XBuffer(int32_t size) {
    SetSize(size);
}

XBuffer::XBuffer(const XBuffer& other) {
    if (other.size > 0) {
        data = AllocateOrThrow(other.size);
        std::memcpy(data, other.data, static_cast<size_t>(other.size));
        size = other.size;
    }
}

XBuffer& XBuffer::operator=(const XBuffer& other) {
    if (this == &other) return *this;
    // The new block is complete before the old one goes, so a failure keeps
    // this buffer as it was.
    uint8_t* block = nullptr;
    if (other.size > 0) {
        block = AllocateOrThrow(other.size);
        std::memcpy(block, other.data, static_cast<size_t>(other.size));
    }
    XMemory::Free(data);
    data = block;
    size = other.size;
    return *this;
}

XBuffer::~XBuffer() {
    XMemory::Free(data);
}

void XBuffer::SetSize(int32_t n) {
    XMemory::Free(data);
    data = nullptr;
    size = 0;
    // Zero or negative sizes stop here, so the block is never allocated with a non-positive count.
    if (n <= 0) return;
    data = AllocateOrThrow(n);
    size = n;
}

void XBuffer::Resize(int32_t n) {
    if (n <= 0) {
        SetSize(0);
        return;
    }
    uint8_t* block = AllocateOrThrow(n);
    // Only the shorter of the old and new lengths is copied. Growing leaves the extra bytes
    // uninitialised.
    if (size > 0) std::memcpy(block, data, static_cast<size_t>(n < size ? n : size));
    XMemory::Free(data);
    data = block;
    size = n;
}

void XBuffer::ZeroFill() {
    if (size > 0) std::memset(data, 0, static_cast<size_t>(size));
}

void XBuffer::WriteAt(int32_t offset, const void* source, int32_t n) {
    if (!InRange(offset, n, size)) throw XError(XError::kBadAccess);
    if (n > 0) std::memcpy(data + offset, source, static_cast<size_t>(n));
}

void XBuffer::ReadAt(int32_t offset, void* destination, int32_t n) const {
    if (!InRange(offset, n, size)) throw XError(XError::kBadAccess);
    if (n > 0) std::memcpy(destination, data + offset, static_cast<size_t>(n));
}
