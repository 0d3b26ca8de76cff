/*
 * Checks an allocator that serves small requests from fixed-size block pools and larger ones from
 * the heap. The tests locate a block by comparing its address with each pool's storage, and read
 * the pools' use counts to see that blocks come back. Fatal paths run in a child process through
 * EXPECT_EXIT, so the use counts, collectors and frees they change there do not reach the test
 * itself. Files are the exception: a map written by the child is read back by the parent from the
 * working directory they share.
 */
#include "library/system/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/debug/debug_log.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

// Index of the pool holding the block, -1 for the heap.
int pool_of(const void* pointer) {
  const auto* address = static_cast<const uint8_t*>(pointer);
  for (int i = 0; i < NUMBER_OF_BLOCK_POOLS; ++i) {
    const BlockPool& pool = buddy_data[i];
    const size_t extent = size_t{pool.block_size} * pool.block_count;
    if (address >= pool.storage && address < pool.storage + extent) return i;
  }
  return -1;
}

int pool_with_block_size(uint32_t size) {
  for (int i = 0; i < NUMBER_OF_BLOCK_POOLS; ++i)
    if (buddy_data[i].block_size == size) return i;
  return -1;
}

// Running out of memory writes the heap map to "memory.log" in the current
// directory, which each test has to itself.
class Memory : public ::testing::Test {
 protected:
  test_support::TemporaryTree tree;
};

// The ascending order matters, since a request takes the first pool that is large enough. The
// extra entry after the last pool has null storage and marks the end.
TEST_F(Memory, PoolTableIsTheTwentyPoolsInOrder) {
  const uint32_t table[NUMBER_OF_BLOCK_POOLS][2] = {
      {4, 256},    {8, 256},    {16, 256},   {32, 256},   {64, 256},   {128, 1024}, {256, 512},
      {512, 256},  {1024, 128}, {2048, 64},  {3072, 32},  {4096, 32},  {6144, 16},  {8192, 16},
      {12288, 16}, {16384, 16}, {24576, 16}, {32768, 16}, {49152, 8},  {65536, 8}};
  for (int i = 0; i < NUMBER_OF_BLOCK_POOLS; ++i) {
    EXPECT_EQ(buddy_data[i].block_size, table[i][0]) << i;
    EXPECT_EQ(buddy_data[i].block_count, table[i][1]) << i;
    EXPECT_EQ(buddy_data[i].blocks_used, 0u) << i;
  }
  EXPECT_EQ(buddy_data[NUMBER_OF_BLOCK_POOLS].storage, nullptr);
}

TEST_F(Memory, EachSizeTakesTheFirstPoolThatFits) {
  const struct {
    size_t size;
    int block_size;  // 0: the heap
  } cases[] = {{0, 4}, {1, 4}, {4, 4}, {5, 8}, {100, 128}, {129, 256}, {2049, 3072},
               {65536, 65536}, {65537, 0}, {1 << 20, 0}};
  // Zero bytes still get a real 4-byte block. 65536 is the last size a pool can hold, so 65537
  // goes to the heap, for which pool_of gives -1.
  for (const auto& c : cases) {
    void* p = VREL_MALLOC(c.size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pool_of(p), c.block_size ? pool_with_block_size(c.block_size) : -1) << c.size;
    VREL_FREE(p);
  }
  for (int i = 0; i < NUMBER_OF_BLOCK_POOLS; ++i) EXPECT_EQ(buddy_data[i].blocks_used, 0u) << i;
}

TEST_F(Memory, AFullPoolPassesTheRequestUp) {
  const int pool128 = pool_with_block_size(128);
  std::vector<void*> blocks;
  // All 1024 blocks are taken, so the next 100-byte request has to move up to the 256-byte pool.
  for (uint32_t i = 0; i < buddy_data[pool128].block_count; ++i) {
    blocks.push_back(VREL_MALLOC(100));
    ASSERT_EQ(pool_of(blocks.back()), pool128);
  }
  EXPECT_EQ(buddy_data[pool128].blocks_used, 1024u);
  void* spill = VREL_MALLOC(100);
  EXPECT_EQ(pool_of(spill), pool_with_block_size(256));

  // A freed block is the next one handed out, at the same address.
  void* middle = blocks[517];
  VREL_FREE(middle);
  // Both 100 and 120 bytes belong to the 128-byte pool, whose only free block is this one. The new
  // owner is therefore already in the list as blocks[517], and the loop below frees it just once.
  EXPECT_EQ(VREL_MALLOC(120), middle);
  for (void* p : blocks) VREL_FREE(p);
  VREL_FREE(spill);
  EXPECT_EQ(buddy_data[pool128].blocks_used, 0u);
  // blocks[1023] was freed last, yet blocks[0] comes back, so the pool does not simply hand out
  // its latest free block.
  EXPECT_EQ(VREL_MALLOC(100), blocks[0]);
}

TEST_F(Memory, FreeingWhatIsNotABlockInUseIsFatal) {
  install_debug_log();
  char* block = static_cast<char*>(VREL_MALLOC(50));
  // The address is inside the pool but not at the start of a block, which must be refused as well.
  EXPECT_EXIT(VREL_FREE(block + 1), ::testing::ExitedWithCode(10), "FATAL \\*\\*\\* Freeing Buddy Memory");
  // The child's failed free left this process's block in use, so it is freed here, and the next
  // free of it is the double one.
  VREL_FREE(block);
  EXPECT_EXIT(VREL_FREE(block), ::testing::ExitedWithCode(10), "Freeing Buddy Memory");
  VREL_FREE(nullptr);
}

// The older collector never frees; the newer one frees once.
int older_collector(size_t) {
  std::fputs("older ", stderr);
  return 0;
}
int newer_freed = 0;
int newer_collector(size_t size) {
  std::fprintf(stderr, "newer(%zu) ", size);
  // The first call reports success and later ones report nothing freed.
  return newer_freed++ == 0;
}

TEST_F(Memory, CollectorsAreAskedNewestFirstAndEachSuccessRetries) {
  install_debug_log();
  // The newer collector's success causes a retry, which fails again, and asking restarts from the
  // newest. It then returns 0, the older one is asked and returns 0 too, and the allocation is
  // fatal: newer, newer, older.
  EXPECT_EXIT(
      {
        register_garbage_collect(older_collector);
        register_garbage_collect(newer_collector);
        VREL_MALLOC(SIZE_MAX - 4);
      },
      ::testing::ExitedWithCode(10),
              "newer\\([0-9]+\\) newer\\([0-9]+\\) older Fatal Error: FATAL");
}

TEST_F(Memory, ExhaustionWritesTheHeapMapAndStops) {
  install_debug_log();
  // Over 65536 bytes, so it lives on the heap and must appear in the map by address and size.
  void* live = VREL_MALLOC(100000);
  EXPECT_EXIT(VREL_MALLOC(SIZE_MAX - 4), ::testing::ExitedWithCode(10),
              "FATAL \\*\\*\\* Out of Memory : Malloc [0-9]+ \\(.*memory_test.cpp:[0-9]+\\)");
  std::ifstream file("memory.log", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  char line[64];
  std::snprintf(line, sizeof line, "\nUsed %08zx 100000\n", reinterpret_cast<size_t>(live));
  EXPECT_EQ(text.str().rfind("Memory Dump\n", 0), 0u);
  EXPECT_NE(text.str().find(line), std::string::npos) << text.str();
  EXPECT_TRUE(text.str().ends_with("\nEnd Memory Dump"));
  VREL_FREE(live);
}

TEST_F(Memory, QuickExhaustionStopsWithoutAMap) {
  install_debug_log();
  EXPECT_EXIT(VREL_QUICK_MALLOC(SIZE_MAX - 4), ::testing::ExitedWithCode(10),
              "Out of Quick Memory : Malloc [0-9]+");
  // Each test starts in a fresh directory, so a file here could only come from the call above.
  EXPECT_FALSE(std::ifstream("memory.log").good());
}

TEST_F(Memory, TheHeapMapIsCutToItsBuffer) {
  std::vector<void*> blocks;
  // Every block is too big for the pools and takes at least 20 characters in the map, so 3000 of
  // them need some 60000. The cut must still leave room for the closing line.
  for (int i = 0; i < 3000; ++i) blocks.push_back(VREL_MALLOC(70000 + i));
  dump_memory_map();
  std::ifstream file("memory.log", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_LE(text.str().size(), MEMORY_LOG_SIZE);
  EXPECT_GT(text.str().size(), MEMORY_LOG_SIZE - 64);
  EXPECT_TRUE(text.str().ends_with("\nEnd Memory Dump"));
  for (void* p : blocks) VREL_FREE(p);
}

}  // namespace
}  // namespace vrel
