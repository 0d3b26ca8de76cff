// Pooled memory: small blocks from 20 fixed-size static pools, the rest from
// the heap; every allocation names its caller.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrel {

// Never null while the program goes on: when pools, heap and collectors all
// fail, "memory.log" is written and the program stops. Only while the exit
// list runs can it return null, so exit callbacks must check.
void* mem_malloc(std::size_t size, const char* path, int line);
// As mem_malloc without the heap map on failure.
void* quick_mem_malloc(std::size_t size, const char* path, int line);
// As mem_malloc, but null when nothing is left, without a report: for a
// caller whose own report names what the block was for.
void* try_mem_malloc(std::size_t size);
// Gives a block back to its pool or to the heap; null does nothing. Freeing
// a pool pointer that is not a block in use is fatal.
void mem_free(void* pointer, const char* path, int line);

// A collector frees what it can of `size` bytes; non-zero when it freed any.
using GarbageCollector = int (*)(std::size_t size);
void register_garbage_collect(GarbageCollector collector);

// One pool of fixed-size blocks in static storage; bit 7 of used[0] is block 0.
struct BlockPool {
  uint8_t* storage;
  uint8_t* used;
  uint32_t block_size;
  uint32_t block_count;
  uint32_t blocks_used;
};
constexpr int NUMBER_OF_BLOCK_POOLS = 20;
// Ascending block sizes, then a row without storage.
extern BlockPool buddy_data[NUMBER_OF_BLOCK_POOLS + 1];

// Checks our record of heap blocks; fatal when it is damaged.
void mem_check();
// Writes "memory.log" in the current directory: our live heap blocks.
void dump_memory_map();
constexpr std::size_t MEMORY_LOG_SIZE = 50000;

// Kept for callers of the old memory monitor and page locking: they do nothing.
int add_monitor(const char* label, ...);
int move_monitor(const char* label, ...);
int jump_monitor(const char* label, ...);
void set_monitor_latest(int value);
void set_monitor_tracking(int value);
void set_monitor_offset(int value);
void lock_virtual_memory(void* address, std::size_t size);
void unlock_virtual_memory(void* address, std::size_t size);

}  // namespace vrel

#define VREL_MALLOC(size) ::vrel::mem_malloc((size), __FILE__, __LINE__)
#define VREL_QUICK_MALLOC(size) ::vrel::quick_mem_malloc((size), __FILE__, __LINE__)
#define VREL_FREE(pointer) ::vrel::mem_free((pointer), __FILE__, __LINE__)
