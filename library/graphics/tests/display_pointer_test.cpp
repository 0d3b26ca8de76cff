// The pointer drawn straight onto the display: its background is saved and
// put back per page, and only the part inside the display is touched.
#include <gtest/gtest.h>

#include <vector>

#include "library/graphics/display.h"
#include "library/graphics/tests/display_test_support.h"

namespace vrel {
namespace {

using test_support::mark_surface;
using test_support::read_surface;
using test_support::start_test_display;
using test_support::surface_marker;

// 4 by 3, hot spot (1, 1), a transparent hole in its middle row.
const uint8_t shape_pixels[12] = {200, 201, 202, 203, 204, 0, 0, 207, 208, 209, 210, 211};
const MousePointer shape{4, 3, 1, 1, nullptr, shape_pixels};

class DisplayPointer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(start_test_display());
    ASSERT_EQ(set_video_mode(VIDEO_MODE_640_480), 1);
    mark_surface(DISPLAY_PRIMARY);
    current_mouse_pointer = &shape;
  }

  // What the display should hold with the pointer drawn with its left top
  // at (left, top).
  static std::vector<uint8_t> expected_with_pointer(int32_t left, int32_t top) {
    std::vector<uint8_t> out(640 * 480);
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) out[y * 640 + x] = surface_marker(x, y);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x) {
        const int32_t dx = left + x, dy = top + y;
        if (dx >= 0 && dx < 640 && dy >= 0 && dy < 480 && shape_pixels[y * 4 + x])
          out[dy * 640 + dx] = shape_pixels[y * 4 + x];
      }
    return out;
  }
};

TEST_F(DisplayPointer, StoreDrawRestoreTouchOnlyThePartInsideTheDisplay) {
  struct Case {
    int32_t x, y;  // pointer position; the shape's left top is one up and left
  };
  const Case cases[] = {{100, 100}, {0, 0}, {639, 479}, {640, 200}, {-2, 479}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    mouse_pointer_x = c.x;
    mouse_pointer_y = c.y;
    store_mouse_pointer_background(1);
    draw_mouse_pointer(1);
    EXPECT_EQ(read_surface(DISPLAY_PRIMARY), expected_with_pointer(c.x - 1, c.y - 1));
    // Restoring puts back the place it was saved from, not where it is now.
    mouse_pointer_x = 300;
    mouse_pointer_y = 300;
    restore_mouse_pointer_background(1);
    EXPECT_EQ(read_surface(DISPLAY_PRIMARY), expected_with_pointer(-100, -100));
  }
}

TEST_F(DisplayPointer, APointerWhollyOutsideTheDisplayIsLeftAlone) {
  mouse_pointer_x = 700;
  mouse_pointer_y = 10;
  last_mouse_pointer_x[1] = -55;
  store_mouse_pointer_background(1);
  draw_mouse_pointer(1);
  EXPECT_EQ(last_mouse_pointer_x[1], -55);
  EXPECT_EQ(read_surface(DISPLAY_PRIMARY), expected_with_pointer(-100, -100));
}

TEST_F(DisplayPointer, PageZeroIsTheBackBufferOnlyWhileTheModeFlips) {
  ASSERT_EQ(set_video_mode(VIDEO_MODE_320_240), 1);
  mark_surface(DISPLAY_PRIMARY);
  mark_surface(DISPLAY_BACK);
  mouse_pointer_x = 10;
  mouse_pointer_y = 10;
  store_mouse_pointer_background(0);
  draw_mouse_pointer(0);
  EXPECT_EQ(read_surface(DISPLAY_BACK)[9 * 320 + 9], 200);
  EXPECT_EQ(read_surface(DISPLAY_PRIMARY)[9 * 320 + 9], surface_marker(9, 9));
  restore_mouse_pointer_background(0);
  EXPECT_EQ(read_surface(DISPLAY_BACK)[9 * 320 + 9], surface_marker(9, 9));
}

TEST_F(DisplayPointer, ShapesLargerThanTheBackgroundBufferAreNotDrawn) {
  static const std::vector<uint8_t> big(33 * 32, 1);
  const MousePointer too_big{33, 32, 0, 0, nullptr, big.data()};
  current_mouse_pointer = &too_big;
  mouse_pointer_x = 50;
  mouse_pointer_y = 50;
  store_mouse_pointer_background(1);
  draw_mouse_pointer(1);
  EXPECT_EQ(read_surface(DISPLAY_PRIMARY)[50 * 640 + 50], surface_marker(50, 50));
}

}  // namespace
}  // namespace vrel
