// Pooled memory: small blocks from 20 fixed-size static pools, the rest from
// the heap; every allocation names its caller.
#pragma once
#include <cstddef>

namespace vrel {

void* mem_malloc(std::size_t size, const char* path, int line);
void* quick_mem_malloc(std::size_t size, const char* path, int line);
void mem_free(void* pointer, const char* path, int line);

// A collector frees what it can of `size` bytes; non-zero when it freed any.
using GarbageCollector = int (*)(std::size_t size);
void register_garbage_collect(GarbageCollector collector);

}  // namespace vrel

#define VREL_MALLOC(size) ::vrel::mem_malloc((size), __FILE__, __LINE__)
#define VREL_QUICK_MALLOC(size) ::vrel::quick_mem_malloc((size), __FILE__, __LINE__)
#define VREL_FREE(pointer) ::vrel::mem_free((pointer), __FILE__, __LINE__)
