// Exclusive-or lines on the display: they touch only the display extent
// whatever their ends, undo themselves, and the fast stretch-only walk draws
// exactly what the plain per-pixel walk draws.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "library/graphics/display.h"
#include "library/graphics/lines.h"

namespace vrel {
namespace {

// A locked display of 24 by 16 pixels whose extent is the inner 16 by 10,
// so that every pixel outside the extent is memory a line could wrongly hit.
class XorDisplay : public ::testing::Test {
 protected:
  static constexpr int W = 24, H = 16, PITCH = 29;
  static constexpr int X_MIN = 4, Y_MIN = 3, X_MAX = 19, Y_MAX = 12;

  void SetUp() override {
    memory.assign(PITCH * H, 0);
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 7);
    original = memory;
    windows_primary_buffer = memory.data();
    windows_primary_buffer_pitch = PITCH;
    video_screen_x_min = X_MIN;
    video_screen_y_min = Y_MIN;
    video_screen_x_max = X_MAX;
    video_screen_y_max = Y_MAX;
    line_texture = 0xAAAAAAAAu;
  }

  // Pixels that differ from the start, as (x, y); fails on any change
  // outside the extent.
  std::vector<std::pair<int, int>> changed() const {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < PITCH; ++x) {
        if (memory[y * PITCH + x] == original[y * PITCH + x]) continue;
        EXPECT_TRUE(x >= X_MIN && x <= X_MAX && y >= Y_MIN && y <= Y_MAX) << x << "," << y;
        out.push_back({x, y});
      }
    }
    return out;
  }

  std::vector<uint8_t> memory, original;
};

TEST_F(XorDisplay, ALineDrawnTwiceLeavesTheDisplayAsItWas) {
  const int lines[][4] = {
      {5, 4, 18, 11},   {0, 0, 23, 15},     {-100, 7, 300, 9},  {10, -50, 12, 400},
      {4, 3, 4, 3},     {30, 30, 40, 40},   {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {INT_MAX, 5, INT_MIN, 8}, {7, INT_MIN, 9, INT_MAX}, {INT_MIN, INT_MAX, INT_MAX, INT_MIN},
  };
  for (const auto& l : lines) {
    draw_xored_video_line(l[0], l[1], l[2], l[3]);
    changed();
    draw_xored_video_line(l[0], l[1], l[2], l[3]);
    EXPECT_EQ(memory, original) << l[0] << "," << l[1] << " to " << l[2] << "," << l[3];
  }
}

TEST_F(XorDisplay, ARubberBoxKeepsItsCornerColours) {
  const int x1 = 6, y1 = 4, x2 = 15, y2 = 10;
  draw_xored_video_line(x1, y1, x2, y1);
  draw_xored_video_line(x2, y1, x2, y2);
  draw_xored_video_line(x2, y2, x1, y2);
  draw_xored_video_line(x1, y2, x1, y1);
  for (auto [x, y] : {std::pair{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}}) {
    EXPECT_EQ(memory[y * PITCH + x], original[y * PITCH + x]);
  }
  EXPECT_EQ(memory[y1 * PITCH + x1 + 1], original[y1 * PITCH + x1 + 1] ^ DISPLAY_XOR_COLOUR);
  EXPECT_EQ(changed().size(), 2u * (x2 - x1 - 1) + 2u * (y2 - y1 - 1));
}

TEST_F(XorDisplay, TheStippleContinuesFromOneLineToTheNext) {
  draw_textured_xored_video_line(5, 5, 7, 5);
  draw_textured_xored_video_line(5, 6, 7, 6);
  using P = std::vector<std::pair<int, int>>;
  EXPECT_EQ(changed(), (P{{5, 5}, {7, 5}, {6, 6}}));
  EXPECT_EQ(line_texture, 0xAAAAAAAAu);  // rotated by six
}

// Ends scattered around and far beyond the extent, within reach of the
// per-pixel walk.
TEST_F(XorDisplay, TheStretchWalkDrawsWhatThePlainWalkDraws) {
  uint32_t seed = 99;
  auto next = [&seed](int lo, int hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + static_cast<int>((seed >> 16) & 0x7fff) % (hi - lo + 1);
  };
  for (int i = 0; i < 3000; ++i) {
    const int reach = i % 3 == 0 ? 5000 : 40;
    const int x1 = next(-reach, reach), y1 = next(-reach, reach);
    const int x2 = next(-reach, reach), y2 = next(-reach, reach);
    const bool patterned = i % 2;
    line_texture = 0x9E3779B9u * static_cast<uint32_t>(i + 1);
    const uint32_t texture = line_texture;
    if (patterned) {
      draw_textured_xored_video_line(x1, y1, x2, y2);
    } else {
      draw_xored_video_line(x1, y1, x2, y2);
    }
    const std::vector<uint8_t> fast = memory;
    const uint32_t fast_texture = line_texture;
    memory = original;
    line_texture = texture;
    draw_xored_video_line_reference(x1, y1, x2, y2, patterned);
    ASSERT_EQ(fast, memory) << x1 << "," << y1 << " to " << x2 << "," << y2;
    ASSERT_EQ(fast_texture, line_texture);
    memory = original;
  }
}

TEST_F(XorDisplay, LinesFromTheEndsOfTheRangeCrossTheExtentOnTheirTrueCourse) {
  // The diagonal through the origin.
  draw_xored_video_line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  std::vector<std::pair<int, int>> diagonal;
  for (int k = X_MIN; k <= Y_MAX; ++k) diagonal.push_back({k, k});
  EXPECT_EQ(changed(), diagonal);
  memory = original;
  // Nearly flat: across x = 0 the line has climbed one row.
  draw_xored_video_line(INT_MIN, 3, INT_MAX, 4);
  std::vector<std::pair<int, int>> row;
  for (int x = X_MIN; x <= X_MAX; ++x) row.push_back({x, 4});
  EXPECT_EQ(changed(), row);
}

TEST_F(XorDisplay, APointOutsideTheExtentIsLeftAlone) {
  xor_video_point(X_MIN - 1, Y_MIN);
  xor_video_point(X_MAX + 1, Y_MAX);
  xor_video_point(X_MIN, Y_MIN - 1);
  xor_video_point(INT_MIN, INT_MAX);
  EXPECT_EQ(memory, original);
  xor_video_point(X_MAX, Y_MAX);
  EXPECT_EQ(changed().size(), 1u);
}

}  // namespace
}  // namespace vrel
