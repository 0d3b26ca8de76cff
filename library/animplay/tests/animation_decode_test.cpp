// The image decoders: whole images, bitmask deltas and every block mode.
#include <gtest/gtest.h>

#include <vector>

#include "library/animplay/tests/animation_test_support.h"

namespace vrel {
namespace {

using anim_test::Bytes;

// Each picture starts filled with 9, so a 9 in the expected pixels means left untouched; the
// refused cases also check what was drawn before the data ran out.
struct BlockCase {
  const char* what;
  Bytes data;                     // one 8 by 8 picture's blocks
  std::vector<uint8_t> first_row;  // the block's top row afterwards
  uint8_t last_pixel;              // (7, 7)
  bool ok;
};

// A block of mode `bits` (colours 0, 1, 2 ...) whose first row is `first`
// and last row `last`, the rows little-endian, `bits` bytes each.
Bytes packed(int bits, uint32_t first, uint32_t last) {
  // The mode number is also the bits per pixel: in mode 3, eight colours come first, then eight
  // pixels of 3 bits make 3 bytes a row. Rows 1 to 6 are all colour 0.
  Bytes b = {static_cast<uint8_t>(bits)};
  for (int c = 0; c < (1 << bits); ++c) b.push_back(static_cast<uint8_t>(c));
  for (int row = 0; row < 8; ++row) {
    const uint32_t v = row == 0 ? first : row == 7 ? last : 0;
    for (int k = 0; k < bits; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  return b;
}

TEST(AnimationDecode, EveryBlockModeAgainstItsPixels) {
  // Packed rows read from their lowest bits: 0xFAC688 is 76543210 in octal, giving 0 to 7 from the
  // left. In mode 6 the mask 0x81 names rows 0 and 7, whose pixel masks 0x03 and 0x80 take 50 and
  // 51, then 52. The short mode 7 wants eight colours for 0xFF, draws the two it has and fails.
  const std::vector<BlockCase> cases = {
      {"fill", {0, 42}, {42, 42, 42, 42, 42, 42, 42, 42}, 42, true},
      {"two colours, the lowest bit leftmost",
       {1, 10, 20, 0x01, 0, 0, 0, 0, 0, 0, 0x80},
       {20, 10, 10, 10, 10, 10, 10, 10}, 20, true},
      {"four colours, 16-bit rows",
       {2, 1, 2, 3, 4, 0xE4, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0},
       {1, 2, 3, 4, 1, 1, 1, 1}, 4, true},
      {"eight colours, 24-bit rows", packed(3, 0xFAC688, 0xE00000), {0, 1, 2, 3, 4, 5, 6, 7}, 7, true},
      {"sixteen colours, 32-bit rows", packed(4, 0x76543210, 0xF0000000), {0, 1, 2, 3, 4, 5, 6, 7}, 15,
       true},
      {"unchanged", {5}, {9, 9, 9, 9, 9, 9, 9, 9}, 9, true},
      {"row mask, the colours after the pixel masks",
       {6, 0x81, 0x03, 0x80, 50, 51, 52},
       {50, 51, 9, 9, 9, 9, 9, 9}, 52, true},
      {"eight pixel masks", {7, 0x01, 0, 0, 0, 0, 0, 0, 0x80, 60, 61}, {60, 9, 9, 9, 9, 9, 9, 9}, 61, true},
      {"an unknown mode takes one byte", {9, 77}, {9, 9, 9, 9, 9, 9, 9, 9}, 9, true},
      {"a fill without its colour", {0}, {9, 9, 9, 9, 9, 9, 9, 9}, 9, false},
      {"mode 7 short of its colours", {7, 0xFF, 0, 0, 0, 0, 0, 0, 0, 1, 2}, {1, 2, 9, 9, 9, 9, 9, 9}, 9, false},
  };
  for (const BlockCase& c : cases) {
    std::vector<uint8_t> pixels(8 * 8, 9);
    EXPECT_EQ(decode_animation_image(ANIM_BLOCKS, c.data.data(), c.data.size(), pixels.data(), 8, 8),
              c.ok)
        << c.what;
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 8), c.first_row) << c.what;
    EXPECT_EQ(pixels[63], c.last_pixel) << c.what;
  }
}

// If the byte after mode 9 were not consumed, its 1 would be read as the next block's mode, which
// needs two colours and eight rows, and the data would run short.
TEST(AnimationDecode, ModeNineConsumesTwoBytesAndTheNextBlockReadsOn) {
  const Bytes data = {9, 1, 0, 33};  // block 0: mode 9 and its byte; block 1: fill 33
  std::vector<uint8_t> pixels(16 * 8, 9);
  ASSERT_TRUE(decode_animation_image(ANIM_BLOCKS, data.data(), data.size(), pixels.data(), 16, 8));
  EXPECT_EQ(pixels[0], 9);
  EXPECT_EQ(pixels[8], 33);
  EXPECT_EQ(pixels[16 * 7 + 15], 33);
}

// Each step draws on the picture the last one left, so their order matters: the 7 still at pixel 1
// comes from the whole image.
TEST(AnimationDecode, WholeImagesAndDeltasKeepToTheirBytes) {
  std::vector<uint8_t> pixels(16 * 8, 5);
  Bytes whole(16 * 8, 7);
  EXPECT_FALSE(decode_animation_image(ANIM_WHOLE, whole.data(), whole.size() - 1, pixels.data(), 16, 8));
  EXPECT_TRUE(decode_animation_image(ANIM_WHOLE, whole.data(), whole.size(), pixels.data(), 16, 8));
  EXPECT_EQ(pixels[127], 7);
  // Mask: row 0 first byte 0x81, row 7 second byte 0x01; one byte skipped.
  Bytes delta(16, 0);
  // A delta's mask has its highest bit leftmost, unlike the blocks: 0x01 in byte 15 is pixel 15 *
  // 8 + 7 = 127. 0x81 gives pixels 0 and 7 either way.
  delta[0] = 0x81;
  delta[15] = 0x01;
  delta.push_back(0xEE);  // skipped
  delta.insert(delta.end(), {1, 2, 3});
  ASSERT_TRUE(decode_animation_image(ANIM_DELTA, delta.data(), delta.size(), pixels.data(), 16, 8));
  EXPECT_EQ(pixels[0], 1);
  EXPECT_EQ(pixels[7], 2);
  EXPECT_EQ(pixels[1], 7);
  EXPECT_EQ(pixels[127], 3);
  delta.pop_back();
  EXPECT_FALSE(decode_animation_image(ANIM_DELTA, delta.data(), delta.size(), pixels.data(), 16, 8))
      << "a set bit without its colour byte";
  EXPECT_FALSE(decode_animation_image(ANIM_RUN_PALETTE, delta.data(), delta.size(), pixels.data(), 16, 8));
}

TEST(AnimationDecode, RunPalettesStayInsideTheirBytesAnd256Colours) {
  EXPECT_TRUE(check_run_palette(Bytes{1, 0, 1, 63, 0, 0}.data(), 6));
  EXPECT_TRUE(check_run_palette(Bytes{1, 255, 1, 1, 2, 3}.data(), 6));
  // A list is a count of runs, then for each its first colour, its number of colours and three
  // bytes a colour. All nine bytes are present here, so only 255 + 2 passing 256 can refuse it.
  EXPECT_FALSE(check_run_palette(Bytes{1, 255, 2, 1, 2, 3, 4, 5, 6}.data(), 9)) << "past colour 255";
  EXPECT_FALSE(check_run_palette(Bytes{2, 0, 1, 1, 2, 3}.data(), 6)) << "a second run missing";
  EXPECT_FALSE(check_run_palette(Bytes{}.data(), 0));
}

}  // namespace
}  // namespace vrel
