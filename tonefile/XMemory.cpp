#include "tonefile/XMemory.h"

#include <new>

namespace {

int32_t failCountdown = -1;  // allocations left before the injected failure

}  // namespace

namespace XMemory {

uint8_t* Allocate(size_t size) {
    if (failCountdown >= 0 && failCountdown-- == 0) return nullptr;
    return new (std::nothrow) uint8_t[size];
}

void Free(uint8_t* block) {
    delete[] block;
}

void FailAfter(int32_t count) {
    failCountdown = count < 0 ? -1 : count;
}

}  // namespace XMemory
