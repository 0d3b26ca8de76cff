/*
 * Checks the block fills and copies by drawing onto a small SentinelScreen and reading its pixels
 * back. The block calls take no screen argument and draw on the active one, so each test
 * constructs its SentinelScreen first. Expected pixels come from a rule, a table written by hand,
 * or the plain reference routine run on the same input. Pixels that should stay untouched must
 * still hold their earlier value, which exposes writes outside the block.
 */
#include <gtest/gtest.h>

#include <vector>

#include "library/graphics/blocks.h"
#include "library/graphics/tests/block_test_support.h"

namespace vrel {
namespace {

using test_support::SENTINEL;
using test_support::TestRandom;
using test_support::SentinelScreen;

// The colour depends on the screen position, not on the offset inside the block. A block at 3,5
// starts with colour 1 because 3 + 5 is even, while one at 2,5 starts with colour 2.
TEST(BlockFill, TwoColourDitherFollowsTheScreenCheckerboard) {
  struct Case {
    int32_t x, y, width, height;
  };
  for (const Case c : {Case{3, 5, 10, 2}, Case{2, 5, 10, 2}, Case{3, 5, 4, 2}, Case{2, 5, 4, 2},
                       Case{0, 0, 1, 1}, Case{7, 2, 9, 3}}) {
    SentinelScreen screen(24, 12);
    fill_block(0x02010201, c.x, c.y, c.width, c.height);
    for (int32_t y = 0; y < screen.height(); ++y) {
      for (int32_t x = 0; x < screen.width(); ++x) {
        const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
        const uint8_t expected = !inside ? SENTINEL : ((x + y) % 2 == 0 ? 1 : 2);
        ASSERT_EQ(screen.at(x, y), expected) << "block at " << c.x << "," << c.y << " pixel " << x
                                             << "," << y;
      }
    }
  }
}

TEST(BlockFill, FastFillMatchesThePlainOneEverywhere) {
  // Four different bytes show every rotation and row step; the sizes cross
  // the narrow/wide boundary and the 8-byte stores.
  for (const FillPattern pattern : {0x04030201u, 0x07070707u, 0x0B0A0B0Au}) {
    // Four start columns cover each alignment to the four-byte pattern, and two start rows cover
    // both row parities. The largest block ends at column 21 and row 5, leaving a margin on the 28
    // by 8 screen to catch overruns.
    for (int32_t x = 0; x < 4; ++x) {
      for (int32_t y = 0; y < 2; ++y) {
        for (int32_t width = 0; width <= 19; ++width) {
          for (int32_t height = 0; height <= 5; ++height) {
            SentinelScreen fast(28, 8);
            fill_block(pattern, x, y, width, height);
            // This has to be a copy, because the same screen is refilled and drawn again by the
            // reference routine. Comparing the whole memory also checks the pixels around the
            // block.
            const std::vector<uint8_t> got = fast.memory();
            fast.fill(SENTINEL);
            fill_block_reference(pattern, x, y, width, height);
            ASSERT_EQ(got, fast.memory()) << std::hex << pattern << std::dec << " at " << x
                                          << "," << y << " size " << width << "x" << height;
          }
        }
      }
    }
  }
}

TEST(BlockFill, NarrowBlocksAlternateTwoBytesPerRow) {
  SentinelScreen screen(8, 4);
  fill_block(0x04030201, 0, 0, 5, 3);
  // Counting pattern bytes from the lowest, row y alternates bytes y and y + 1. Row 1 therefore
  // repeats 2, 3, and the odd width ends each row on the first colour of its pair.
  const uint8_t rows[3][5] = {{1, 2, 1, 2, 1}, {2, 3, 2, 3, 2}, {3, 4, 3, 4, 3}};
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(screen.at(x, y), rows[y][x]) << x << "," << y;
}

TEST(BlockCopy, GetAndSetHonourTheBufferRowSkip) {
  SentinelScreen screen(16, 6);
  // Every pixel gets its own number from 0 to 95, so a copied value tells which position it came
  // from.
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 16; ++x) screen_line_start[y][x] = static_cast<uint8_t>(y * 16 + x);
  // A 5 by 3 block read into a buffer 7 wide (skip 2).
  std::vector<uint8_t> buffer(7 * 3, 0xAA);
  get_block(9, 2, 5, 3, buffer.data(), 2);
  for (int32_t r = 0; r < 3; ++r) {
    // The first byte comes from column 9 of row 2, which holds 2 * 16 + 9 = 41.
    for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(buffer[r * 7 + k], (2 + r) * 16 + 9 + k);
    // The two skipped bytes keep their filler, 170, a value that no screen pixel holds.
    EXPECT_EQ(buffer[r * 7 + 5], 0xAA);
    EXPECT_EQ(buffer[r * 7 + 6], 0xAA);
  }
  set_block(1, 0, 5, 3, buffer.data(), 2);
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(screen.at(1 + k, r), (2 + r) * 16 + 9 + k);
  // The block was put down on columns 1 to 5, so the neighbours at columns 0 and 6 must keep their
  // own numbers.
  EXPECT_EQ(screen.at(0, 0), 0);
  EXPECT_EQ(screen.at(6, 0), 6);
}

TEST(BlockCopy, MaskedCopyMatchesThePlainOne) {
  TestRandom random(7);
  for (int32_t width = 0; width <= 35; ++width) {
    for (const uint32_t holes : {2u, 5u, 1000u}) {
      // One byte more than the width per row matches the skip of 1 passed below, so a routine that
      // forgets the skip drifts out of step after the first row.
      std::vector<uint8_t> buffer((width + 1) * 4);
      for (uint8_t& b : buffer) b = random.byte_with_holes(holes);
      // A whole clear group and a whole opaque group of eight.
      if (width >= 16) {
        // From width 16 on, these sixteen bytes all lie in the first row, so one row holds both
        // groups.
        std::fill(buffer.begin(), buffer.begin() + 8, 0);
        std::fill(buffer.begin() + 8, buffer.begin() + 16, 9);
      }
      SentinelScreen screen(40, 6);
      set_masked_block(1, 1, width, 4, buffer.data(), 1);
      const std::vector<uint8_t> got = screen.memory();
      screen.fill(SENTINEL);
      set_masked_block_reference(1, 1, width, 4, buffer.data(), 1);
      ASSERT_EQ(got, screen.memory()) << "width " << width << " holes " << holes;
    }
  }
}

// The left version draws from the left edge up to the first zero, and the right version draws from
// the right edge back to the first zero it meets. A row without zeros is drawn whole by both.
TEST(BlockCopy, EndMaskedCopiesStopAtTheFirstHole) {
  struct Case {
    std::vector<uint8_t> row;
    std::vector<uint8_t> lhs, rhs;  // the screen row afterwards
  };
  const uint8_t S = SENTINEL;
  // In the first case the left version draws 5, 6 and never reaches the 7 behind the hole, while
  // the right version draws only the 7. A zero at the edge where drawing starts leaves the row
  // untouched, even with solid pixels behind it.
  const Case cases[] = {
      {{5, 6, 0, 7}, {5, 6, S, S}, {S, S, S, 7}},
      {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {{0, 2, 3, 0}, {S, S, S, S}, {S, S, S, S}},
      {{0, 2, 3, 4}, {S, S, S, S}, {S, 2, 3, 4}},
      {{1, 0, 0, 4}, {1, S, S, S}, {S, S, S, 4}},
  };
  for (const Case& c : cases) {
    const int32_t width = static_cast<int32_t>(c.row.size());
    for (const bool left : {true, false}) {
      SentinelScreen screen(8, 2);
      // Two rows: each row stops on its own.
      std::vector<uint8_t> buffer = c.row;
      // The second row is solid and must appear in full, which shows that a hole in the first row
      // does not end the whole block. Its four bytes require each case row to be four wide.
      buffer.insert(buffer.end(), {9, 9, 9, 9});
      if (left)
        set_lhs_masked_block(2, 0, width, 2, buffer.data(), 0);
      else
        set_rhs_masked_block(2, 0, width, 2, buffer.data(), 0);
      const std::vector<uint8_t>& expected = left ? c.lhs : c.rhs;
      for (int32_t k = 0; k < width; ++k) {
        EXPECT_EQ(screen.at(2 + k, 0), expected[k]) << (left ? "lhs" : "rhs") << " column " << k;
        EXPECT_EQ(screen.at(2 + k, 1), 9);
      }
      // The columns just outside the block must stay untouched on both sides.
      EXPECT_EQ(screen.at(1, 0), S);
      EXPECT_EQ(screen.at(2 + width, 0), S);
    }
  }
}

TEST(BlockCopy, TransparentBlockMarksOnlyTheHoles) {
  SentinelScreen screen(8, 3);
  const uint8_t solid[6] = {1, 2, 3, 4, 5, 6};
  // A block without zeros changes nothing, so the source colours themselves are not copied to the
  // screen.
  set_transparent_block(1, 1, 3, 2, solid, 0);
  for (uint8_t b : screen.memory()) ASSERT_EQ(b, SENTINEL);

  // The zeros at indices 0, 2, 4 and 5 of this 3 wide block fall on 1,1 and 3,1 in the first row
  // and on 2,2 and 3,2 in the second.
  const uint8_t holes[6] = {0, 2, 0, 4, 0, 0};
  set_transparent_block(1, 1, 3, 2, holes, 0);
  EXPECT_EQ(screen.at(1, 1), TRANSPARENT_BLOCK_COLOUR);
  EXPECT_EQ(screen.at(2, 1), SENTINEL);
  EXPECT_EQ(screen.at(3, 1), TRANSPARENT_BLOCK_COLOUR);
  EXPECT_EQ(screen.at(1, 2), SENTINEL);
  EXPECT_EQ(screen.at(2, 2), TRANSPARENT_BLOCK_COLOUR);
  EXPECT_EQ(screen.at(3, 2), TRANSPARENT_BLOCK_COLOUR);
}

TEST(BlockCopy, EmptyBlocksTouchNothing) {
  SentinelScreen screen(8, 3);
  const uint8_t buffer[4] = {1, 2, 3, 4};
  uint8_t out[4] = {7, 7, 7, 7};
  // One side is zero while the other is not, so an empty width must stop the drawing even when
  // there are rows to walk, and the reverse.
  fill_block(0x01010101, 2, 1, 0, 2);
  fill_block(0x01010101, 2, 1, 3, 0);
  set_block(2, 1, 0, 2, buffer, 0);
  set_masked_block(2, 1, 0, 2, buffer, 0);
  set_lhs_masked_block(2, 1, 0, 2, buffer, 0);
  set_rhs_masked_block(2, 1, 0, 2, buffer, 0);
  set_transparent_block(2, 1, 0, 2, buffer, 0);
  get_block(2, 1, 0, 2, out, 0);
  for (uint8_t b : screen.memory()) ASSERT_EQ(b, SENTINEL);
  EXPECT_EQ(out[0], 7);
}

}  // namespace
}  // namespace vrel
