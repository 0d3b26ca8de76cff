/*
 * Hands out memory from the first static pool with a free block big enough and, when no pool can
 * serve, from the heap, where a header links each block into a list. When both fail, collectors
 * are asked in turn to free something and the request is tried again; once none can help, the
 * failure is fatal or returned as null. Freeing tells pool from heap by address alone. One mutex
 * guards the pools and the heap list; it is not recursive, so it is released before collectors or
 * a fatal report run.
 */
#include "library/system/memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "library/debug/debug_log.h"

namespace vrel {

namespace {

// The 20 pools: name, block size, block count.
#define VREL_BLOCK_POOLS(X) \
  X(buddy4, 4, 256)         \
  X(buddy8, 8, 256)         \
  X(buddy16, 16, 256)       \
  X(buddy32, 32, 256)       \
  X(buddy64, 64, 256)       \
  X(buddy128, 128, 1024)    \
  X(buddy256, 256, 512)     \
  X(buddy512, 512, 256)     \
  X(buddy1k, 1024, 128)     \
  X(buddy2k, 2048, 64)      \
  X(buddy3k, 3072, 32)      \
  X(buddy4k, 4096, 32)      \
  X(buddy6k, 6144, 16)      \
  X(buddy8k, 8192, 16)      \
  X(buddy12k, 12288, 16)    \
  X(buddy16k, 16384, 16)    \
  X(buddy24k, 24576, 16)    \
  X(buddy32k, 32768, 16)    \
  X(buddy48k, 49152, 8)     \
  X(buddy64k, 65536, 8)

// Each pool's storage and bitmap. Blocks are 16-byte aligned where their
// size allows, so records of doubles and 64-bit pointers fit any of them.
#define VREL_POOL_STORAGE(name, size, count) \
  alignas(16) uint8_t name[(size) * (count)]; \
  uint8_t name##_used[((count) + 7) / 8];
VREL_BLOCK_POOLS(VREL_POOL_STORAGE)
#undef VREL_POOL_STORAGE

// Our own record of live heap blocks, in allocation order: it is what
// mem_check walks and what the heap map lists. The magic word tells our
// blocks from damaged ones.
constexpr uint32_t HEAP_BLOCK_LIVE = 0x5652454cu;
constexpr uint32_t HEAP_BLOCK_FREED = 0x44454144u;
// Sits directly in front of the memory the caller gets. The 16-byte alignment rounds its size up
// to a multiple of 16, so the caller's part is as well aligned as the header.
struct alignas(16) HeapBlock {
  uint32_t magic;
  std::size_t size;
  HeapBlock* previous;
  HeapBlock* next;
};
HeapBlock* first_heap_block = nullptr;
HeapBlock* last_heap_block = nullptr;

struct CollectorNode {
  GarbageCollector callback;
  CollectorNode* next;
};
CollectorNode* first_collector = nullptr;

// Cooperative threads never run together, but the window, timer and audio
// threads do run beside them; one short lock keeps the pools whole.
std::mutex memory_mutex;

char memory_log_buffer[MEMORY_LOG_SIZE];

// Takes the first pool that fits and isn't full: 100 bytes go to the 128-byte pool, or to the
// 256-byte one when that is full. Above 65536 bytes no pool fits and the result is null. Call with
// memory_mutex held.
void* buddy_malloc(std::size_t size) {
  for (BlockPool* pool = buddy_data; pool->storage; ++pool) {
    if (pool->block_size < size || pool->blocks_used == pool->block_count) continue;
    const uint32_t bytes = (pool->block_count + 7) / 8;
    for (uint32_t byte = 0; byte < bytes; ++byte) {
      if (pool->used[byte] == 0xff) continue;
      // Blocks are numbered from the top bit down, so the count of leading ones is the first free
      // block: 0xE0 gives 3, the mask is 0x10, and the byte becomes 0xF0.
      const int bit = std::countl_one(pool->used[byte]);
      const uint32_t block = byte * 8 + static_cast<uint32_t>(bit);
      // Catches the unused tail bits of a bitmap whose block count isn't a multiple of 8.
      if (block >= pool->block_count) break;
      pool->used[byte] = static_cast<uint8_t>(pool->used[byte] | (0x80u >> bit));
      ++pool->blocks_used;
      return pool->storage + static_cast<std::size_t>(block) * pool->block_size;
    }
  }
  return nullptr;
}

void* heap_malloc(std::size_t size) {
  // Without this test the sum below could wrap, and a tiny block would be returned for a huge
  // request.
  if (size > SIZE_MAX - sizeof(HeapBlock)) return nullptr;
  auto* block = static_cast<HeapBlock*>(std::malloc(sizeof(HeapBlock) + size));
  if (!block) return nullptr;
  block->magic = HEAP_BLOCK_LIVE;
  block->size = size;
  block->previous = last_heap_block;
  block->next = nullptr;
  (last_heap_block ? last_heap_block->next : first_heap_block) = block;
  last_heap_block = block;
  return block + 1;
}

void* try_malloc(std::size_t size) {
  std::lock_guard lock(memory_mutex);
  void* pointer = buddy_malloc(size);
  return pointer ? pointer : heap_malloc(size);
}

// Newest first; the first that frees anything ends the round.
bool collect_garbage(std::size_t size) {
  for (CollectorNode* node = first_collector; node; node = node->next) {
    // With a check on both sides of the callback, damage that only the second one finds arose
    // while the collector ran.
    mem_check();
    if (node->callback(size)) {
      mem_check();
      return true;
    }
  }
  return false;
}

void* pooled_malloc(std::size_t size, const char* path, int line, bool with_map) {
  if (void* pointer = try_mem_malloc(size)) return pointer;
  if (with_map) {
    dump_memory_map();
    VREL_FATAL("Out of Memory : Malloc %zu (%s:%d)", size, path, line);
  } else {
    VREL_FATAL("Out of Quick Memory : Malloc %zu (%s:%d)", size, path, line);
  }
  return nullptr;  // only while the exit list runs
}

// free_locked returns trouble instead of raising it, so that mem_free can drop the lock first;
// exit callbacks that allocate or free would otherwise block on it.
enum class FreeOutcome { DONE, NOT_A_BLOCK, HEAP_DAMAGED };

FreeOutcome free_locked(void* pointer) {
  auto* address = static_cast<uint8_t*>(pointer);
  for (BlockPool* pool = buddy_data; pool->storage; ++pool) {
    const std::size_t extent = static_cast<std::size_t>(pool->block_size) * pool->block_count;
    if (address < pool->storage || address >= pool->storage + extent) continue;
    const std::size_t offset = static_cast<std::size_t>(address - pool->storage);
    // In the 128-byte pool, offset 384 is block 3, bit 0x10 of used[0]; offset 300 leaves a
    // remainder of 44 and so points inside a block.
    if (offset % pool->block_size) return FreeOutcome::NOT_A_BLOCK;
    const std::size_t block = offset / pool->block_size;
    const uint8_t bit = static_cast<uint8_t>(0x80u >> (block % 8));
    // A block freed twice would corrupt the count and hand the block out twice.
    if (!(pool->used[block / 8] & bit)) return FreeOutcome::NOT_A_BLOCK;
    pool->used[block / 8] = static_cast<uint8_t>(pool->used[block / 8] & ~bit);
    --pool->blocks_used;
    return FreeOutcome::DONE;
  }
  HeapBlock* block = static_cast<HeapBlock*>(pointer) - 1;
  if (block->magic != HEAP_BLOCK_LIVE) return FreeOutcome::HEAP_DAMAGED;
  block->magic = HEAP_BLOCK_FREED;
  (block->previous ? block->previous->next : first_heap_block) = block->next;
  (block->next ? block->next->previous : last_heap_block) = block->previous;
  std::free(block);
  return FreeOutcome::DONE;
}

}  // namespace

// Built from the same list as the storage, so sizes and counts can't drift apart. The walks over
// the table have no counter and stop at the null storage of the last row; the ascending sizes make
// the first fit the tightest one.
BlockPool buddy_data[NUMBER_OF_BLOCK_POOLS + 1] = {
#define VREL_POOL_ROW(name, size, count) {name, name##_used, size, count, 0},
    VREL_BLOCK_POOLS(VREL_POOL_ROW)
#undef VREL_POOL_ROW
#undef VREL_BLOCK_POOLS
    {nullptr, nullptr, 0, 0, 0},
};

void* mem_malloc(std::size_t size, const char* path, int line) {
  return pooled_malloc(size, path, line, true);
}

void* quick_mem_malloc(std::size_t size, const char* path, int line) {
  return pooled_malloc(size, path, line, false);
}

void* try_mem_malloc(std::size_t size) {
  // Each new round needs a collector that returned non-zero, so one that claims success without
  // freeing anything could keep this loop going for ever.
  for (;;) {
    if (void* pointer = try_malloc(size)) return pointer;
    if (!collect_garbage(size)) return nullptr;
  }
}

void mem_free(void* pointer, const char*, int) {
  if (!pointer) return;
  FreeOutcome outcome;
  {
    std::lock_guard lock(memory_mutex);
    outcome = free_locked(pointer);
  }
  if (outcome == FreeOutcome::NOT_A_BLOCK) VREL_FATAL("Freeing Buddy Memory");
  if (outcome == FreeOutcome::HEAP_DAMAGED) VREL_FATAL("Heap is damaged");
}

void register_garbage_collect(GarbageCollector collector) {
  // Taken straight from malloc, so the node is neither in a pool nor in the heap list; it is never
  // freed.
  auto* node = static_cast<CollectorNode*>(std::malloc(sizeof(CollectorNode)));
  if (!node) return;  // nothing to collect with; allocation failures stay fatal
  std::lock_guard lock(memory_mutex);
  node->callback = collector;
  node->next = first_collector;
  first_collector = node;
}

// Walks the list forwards, testing each magic before using the links and each back link against
// the block just passed. The last block reached must also be last_heap_block; both are null for an
// empty list.
void mem_check() {
  bool damaged = false;
  bool bad_node = false;
  {
    std::lock_guard lock(memory_mutex);
    const HeapBlock* previous = nullptr;
    for (const HeapBlock* block = first_heap_block; block; block = block->next) {
      if (block->magic != HEAP_BLOCK_LIVE) {
        damaged = true;
        break;
      }
      if (block->previous != previous) {
        bad_node = true;
        break;
      }
      previous = block;
    }
    if (!damaged && !bad_node && previous != last_heap_block) bad_node = true;
  }
  if (damaged) VREL_FATAL("Heap is damaged");
  if (bad_node) VREL_FATAL("Bad node in heap");
}

void dump_memory_map() {
  static const char end_text[] = "End Memory Dump";
  std::size_t length = 0;
  {
    std::lock_guard lock(memory_mutex);
    length = static_cast<std::size_t>(std::snprintf(memory_log_buffer, MEMORY_LOG_SIZE, "Memory Dump\n"));
    // Lines that would not leave room for the end line are left out.
    const std::size_t limit = MEMORY_LOG_SIZE - sizeof end_text;
    for (const HeapBlock* block = first_heap_block; block; block = block->next) {
      char entry[64];
      const int n = std::snprintf(entry, sizeof entry, "Used %08zx %zu\n",
                                  static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(block + 1)),
                                  block->size);
      // With a limit of 50000 - 16 = 49984, the 15 characters of the end line finish at 49999 at
      // most.
      if (n <= 0 || length + static_cast<std::size_t>(n) > limit) break;
      std::memcpy(memory_log_buffer + length, entry, static_cast<std::size_t>(n));
      length += static_cast<std::size_t>(n);
    }
    std::memcpy(memory_log_buffer + length, end_text, sizeof end_text - 1);
    length += sizeof end_text - 1;
  }
  // Plain system calls: the heap may be exhausted, and stdio would allocate.
  const int file = ::open("memory.log.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) return;
  std::size_t written = 0;
  while (written < length) {
    const ssize_t n = ::write(file, memory_log_buffer + written, length - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(file);
  // The rename puts a complete dump in place in one step; after a short write the temporary file
  // goes and an earlier memory.log stays as it was.
  if (written == length) {
    std::rename("memory.log.tmp", "memory.log");
  } else {
    ::unlink("memory.log.tmp");
  }
}

int add_monitor(const char*, ...) { return 1; }
int move_monitor(const char*, ...) { return 1; }
int jump_monitor(const char*, ...) { return 1; }
void set_monitor_latest(int) {}
void set_monitor_tracking(int) {}
void set_monitor_offset(int) {}
void lock_virtual_memory(void*, std::size_t) {}
void unlock_virtual_memory(void*, std::size_t) {}

}  // namespace vrel
