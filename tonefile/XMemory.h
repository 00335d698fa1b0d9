#pragma once

#include <cstddef>
#include <cstdint>

// The one place where the framework's byte blocks (buffers, strings) come
// from. A failed allocation answers null; the callers turn that into kNoMemory.
namespace XMemory {

// size bytes, uninitialised, or null when the memory is not there.
uint8_t* Allocate(size_t size);
void Free(uint8_t* block);

// Makes the allocation that follows the next `count` successful ones fail,
// once, so that tests can reach the out-of-memory paths; a negative count
// switches this off.
void FailAfter(int32_t count);

}  // namespace XMemory
