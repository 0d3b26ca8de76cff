// Lines in world coordinates: clipped to the window, mapped to the viewport.
#include <gtest/gtest.h>

#include "library/2dvisual/tests/visual_2d_test_support.h"
#include "library/graphics/lines.h"

namespace vrel {
namespace {

using test_support::TestScreen;

// A 101-pixel viewport over a 1000-unit window: ten units to the pixel.
class LineClip : public ::testing::Test {
 protected:
  void SetUp() override {
    set_2d_viewport_and_window(0, 0, 101, 101, 0, 0, 1000, 1000);
    set_2d_object_origin(0, 0);
  }
  TestScreen screen{110, 110, 3};
};

TEST_F(LineClip, LinesAreCutToTheWindowOrRejected) {
  struct Case {
    const char* what;
    int32_t x1, y1, x2, y2;
    int32_t visible;
    int32_t sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
  };
  const Case cases[] = {
      {"inside", 100, 200, 300, 400, 1, 10, 80, 30, 60},
      {"along the top edge", 0, 1000, 1000, 1000, 1, 0, 0, 100, 0},
      {"both above", 0, 1500, 1000, 1200, 0},
      {"both left", -1, 0, -900, 1000, 0},
      {"past a corner", 900, 1200, 1200, 900, 0},
      {"through a corner exactly", 800, 1200, 1200, 800, 1, 100, 0, 100, 0},
      {"across", -500, 500, 1500, 500, 1, 0, 50, 100, 50},
      {"corner to corner", -1000, -1000, 2000, 2000, 1, 0, 100, 100, 0},
      {"one end out", 500, 500, 500, 3000, 1, 50, 50, 50, 0},
      {"two edges at one end", -500, -300, 1500, 1700, 1, 0, 80, 80, 0},
  };
  for (const Case& c : cases) {
    int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    ASSERT_EQ(clip_2d_line(&x1, &y1, &x2, &y2), c.visible) << c.what;
    if (!c.visible) continue;
    EXPECT_EQ(x1, c.sx1) << c.what;
    EXPECT_EQ(y1, c.sy1) << c.what;
    EXPECT_EQ(x2, c.sx2) << c.what;
    EXPECT_EQ(y2, c.sy2) << c.what;
  }
}

TEST_F(LineClip, DrawingALineDrawsItsClippedPart) {
  draw_2d_line(-500, 500, 1500, 500, 0x104);
  draw_2d_line(900, 1200, 1200, 900, 5);  // misses: nothing
  TestScreen expected(110, 110, 3);
  draw_line(4, 0, 50, 100, 50);
  EXPECT_EQ(screen.memory(), expected.memory());
}

TEST_F(LineClip, RawLinesComeInWindowSpaceWithTheirOutcodes) {
  int32_t x1 = -500, y1 = 500, x2 = 1500, y2 = 500;
  uint32_t code1 = OUTCODE_LEFT, code2 = OUTCODE_RIGHT;
  ASSERT_EQ(clip_raw_2d_line(&x1, &y1, &code1, &x2, &y2, &code2), 1);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(y1, 50);
  EXPECT_EQ(x2, 100);
  EXPECT_EQ(y2, 50);
  // A raw line whose outcodes lie about its ends proves invisible rather
  // than dividing by zero.
  x1 = 500, y1 = 1500, x2 = 600, y2 = 1500;
  code1 = OUTCODE_ABOVE, code2 = 0;
  EXPECT_EQ(clip_raw_2d_line(&x1, &y1, &code1, &x2, &y2, &code2), 0);
}

TEST_F(LineClip, ARotatedWindowClipsInItsOwnAxes) {
  test_support::compute_sine_table();
  set_2d_rotation(0x40000000u);  // a quarter turn: world x runs up the screen
  set_2d_object_origin(500, 500);
  int32_t x1 = -5000, y1 = 0, x2 = 5000, y2 = 0;
  ASSERT_EQ(clip_2d_line(&x1, &y1, &x2, &y2), 1);
  EXPECT_EQ(x1, 50);
  EXPECT_EQ(y1, 100);
  EXPECT_EQ(x2, 50);
  EXPECT_EQ(y2, 0);
}

}  // namespace
}  // namespace vrel
