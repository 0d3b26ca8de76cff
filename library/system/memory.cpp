#include "library/system/memory.h"

#include <cstdlib>

namespace vrel {

void* mem_malloc(std::size_t size, const char*, int) { return std::malloc(size ? size : 4); }
void* quick_mem_malloc(std::size_t size, const char* path, int line) { return mem_malloc(size, path, line); }
void mem_free(void* pointer, const char*, int) { std::free(pointer); }
void register_garbage_collect(GarbageCollector) {}

}  // namespace vrel
