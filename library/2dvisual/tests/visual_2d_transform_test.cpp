// The 2D world transform: start values, the worked viewport example, the
// rotation lookup, the inverse, saving and restoring, points, circles and
// text positions.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "library/2dvisual/tests/visual_2d_test_support.h"
#include "library/graphics/circles.h"
#include "library/graphics/text.h"

namespace vrel {
namespace {

using test_support::TestScreen;

// The scales and translation terms stay 0 until a setter derives them, so the default viewport and
// window alone do not make a usable transform. An OR of several fields is 0 only if each of them
// is 0.
TEST(Visual2DTransform, StartsWithTheDefaultViewportWindowAndRotation) {
  Visual2DState s;
  store_2d_visual(&s);
  EXPECT_EQ(s.viewport_x_min, 0);
  EXPECT_EQ(s.viewport_y_min, 0);
  EXPECT_EQ(s.viewport_x_max, 319);
  EXPECT_EQ(s.viewport_y_max, 239);
  EXPECT_EQ(s.window_x_min, -10000);
  EXPECT_EQ(s.window_y_min, -10000);
  EXPECT_EQ(s.window_x_max, 10000);
  EXPECT_EQ(s.window_y_max, 10000);
  EXPECT_EQ(s.window_x_org, 0);
  EXPECT_EQ(s.object_x_org, 0);
  EXPECT_EQ(s.xt1 | s.yt1 | s.xt2 | s.yt2, 0);
  EXPECT_EQ(s.scale_x | s.scale_y, 0);
  EXPECT_EQ(s.theta, 0);
  EXPECT_EQ(s.sin_theta, 0);
  EXPECT_EQ(s.cos_theta, 0x7FFFFFFF);
}

TEST(Visual2DTransform, TheViewportSetsTheExtentAndTheWindowLandsOnItsCorners) {
  test_support::compute_sine_table();
  TestScreen screen(128, 80);
  // The maxima are inclusive: 10 + 100 - 1 = 109 and 20 + 50 - 1 = 69.
  set_2d_viewport(10, 20, 100, 50);
  EXPECT_EQ(screen_x_min, 10);
  EXPECT_EQ(screen_y_min, 20);
  EXPECT_EQ(screen_x_max, 109);
  EXPECT_EQ(screen_y_max, 69);
  set_2d_window(0, 0, 1000, 1000);
  set_2d_object_origin(0, 0);
  set_2d_rotation(0);
  int32_t x, y;
  get_2d_screen_coords(0, 0, &x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 69);
  get_2d_screen_coords(1000, 1000, &x, &y);
  EXPECT_EQ(x, 109);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(window_x_org_2d, 500);
  EXPECT_EQ(xt1_2d, -500);
  EXPECT_EQ(xt2_2d, 500);
  // Scales are fractions of 2^31 in pixel steps per world unit, with 99 steps across 100 pixels.
  // The y scale is negative because world y runs up while screen y runs down.
  EXPECT_EQ(scale_x_2d, 212600881);   // 99 x 2^31 / 1000, truncated
  EXPECT_EQ(scale_y_2d, -105226698);  // minus 49 x 2^31 / 1000
}

// Rounding down instead would give -3 for the first window and -1 for the full-range one, whose
// bounds add up to -1.
TEST(Visual2DTransform, TheWindowOriginIsTheCentreTruncatedTowardZero) {
  set_2d_window(-7, -4, 2, 10);
  EXPECT_EQ(window_x_org_2d, -2);  // -5 / 2
  EXPECT_EQ(window_y_org_2d, 3);
  set_2d_window(INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // the sum would overflow 32 bits
  EXPECT_EQ(window_x_org_2d, 0);
  set_2d_object_origin(40, 50);
  // Only the translation terms and the window origin are cleared; the object origin and the window
  // bounds keep their values.
  set_2d_object_null_origin();
  EXPECT_EQ(xt1_2d | yt1_2d | xt2_2d | yt2_2d | window_x_org_2d | window_y_org_2d, 0);
  EXPECT_EQ(object_x_org_2d, 40);
  EXPECT_EQ(window_x_min_2d, INT_MIN);
}

// 99 pixel steps over 10 units is a ratio of 9.9, too large for a fraction of 2^31, so x is held
// at INT_MAX. The zero height would divide by zero; the negative dividend makes that -INT_MAX, not
// INT_MIN.
TEST(Visual2DTransform, AWindowNarrowerThanItsViewportSaturatesTheScale) {
  set_2d_viewport(0, 0, 100, 100);
  set_2d_window(0, 0, 10, 0);  // narrower than the viewport, and of no height
  EXPECT_EQ(scale_x_2d, INT_MAX);
  EXPECT_EQ(scale_y_2d, -INT_MAX);
  int32_t x, y;
  get_2d_world_coords(50, 50, &x, &y);  // no fault, whatever it answers
}

// A turn has 8192 table steps of 2^19 each, and the angle is rounded to the nearest one. Adding
// the half step 2^18 to 0xFFFC0000 gives exactly 2^32, index 8192, so the sum must not wrap in 32
// bits. One unit less gives 8191. The cosine is read 2048 entries further on, so the table has to
// run past a full turn.
TEST(Visual2DTransform, TheLastHalfStepOfATurnLooksUpTheFullTurn) {
  test_support::compute_sine_table();
  set_2d_rotation(0xFFFC0000u);  // 2^32 - 2^18
  EXPECT_EQ(sin_theta_2d, sin_cos_table[8192]);
  EXPECT_EQ(sin_theta_2d, sin_cos_table[0]);
  EXPECT_EQ(cos_theta_2d, sin_cos_table[8192 + 2048]);
  set_2d_rotation(0xFFFBFFFFu);
  EXPECT_EQ(sin_theta_2d, sin_cos_table[8191]);
  set_2d_rotation(0x40000000u);
  EXPECT_EQ(sin_theta_2d, sin_cos_table[2048]);
  // The angle is stored as given, without the rounding used for the lookup.
  EXPECT_EQ(theta_2d, 0x40000000u);
}

TEST(Visual2DTransform, APositiveAngleTurnsTheWorldAnticlockwiseAndTheInverseUndoesIt) {
  test_support::compute_sine_table();
  TestScreen screen(210, 210);
  set_2d_viewport_and_window(0, 0, 201, 201, -1000, -1000, 1000, 1000);
  set_2d_object_origin(0, 0);
  set_2d_rotation(0x40000000u);
  int32_t x, y;
  // At ten units to the pixel, (1000, 0) turns to (0, 1000), which is the middle of the top row.
  get_2d_screen_coords(1000, 0, &x, &y);  // east of the centre turns to north
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 0);
  for (BinaryAngle angle : {0u, 0x40000000u, 0x15555555u, 0xC0000000u, 0x9000000u}) {
    set_2d_rotation(angle);
    for (auto [sx, sy] : {std::pair{100, 0}, {0, 100}, {37, 150}, {200, 200}}) {
      int32_t wx, wy, back_x, back_y;
      get_2d_world_coords(sx, sy, &wx, &wy);
      get_2d_screen_coords(wx, wy, &back_x, &back_y);
      // Both directions round to whole numbers, so a round trip may miss by one pixel but no more.
      EXPECT_LE(std::abs(back_x - sx), 1) << angle;
      EXPECT_LE(std::abs(back_y - sy), 1) << angle;
    }
  }
  set_2d_rotation(0);
  int32_t wx, wy;
  get_2d_world_coords(100, 0, &wx, &wy);
  EXPECT_EQ(wx, 0);
  EXPECT_EQ(wy, 1000);
}

TEST(Visual2DTransform, RestoringTheStateBringsBackAllOfItAndItsClipExtent) {
  test_support::compute_sine_table();
  TestScreen screen(64, 48);
  set_2d_viewport_and_window(3, 4, 50, 40, -500, -300, 700, 900);
  set_2d_object_origin(123, -45);
  set_2d_rotation(0x12345678u);
  Visual2DState saved;
  store_2d_visual(&saved);
  set_2d_viewport_and_window(0, 0, 10, 10, 0, 0, 100, 100);
  set_2d_object_null_origin();
  set_2d_rotation(0);
  // This moves the extent away from the saved viewport, so the extent checks below can pass only
  // if the restore sets it again.
  reset_screen_extent();
  restore_2d_visual(&saved);
  Visual2DState again;
  store_2d_visual(&again);
  EXPECT_EQ(std::memcmp(&saved, &again, sizeof saved), 0);
  EXPECT_EQ(screen_x_min, 3);
  EXPECT_EQ(screen_y_min, 4);
  EXPECT_EQ(screen_x_max, 52);
  EXPECT_EQ(screen_y_max, 43);
  EXPECT_EQ(theta_2d, 0x12345678u);
}

// Four pixel steps over 1000 units make 250 units to the pixel, so (1250, 1000) falls on column 7.
// That is still on the 12 by 12 screen, so only the viewport test keeps it out. One pixel drawn
// leaves 144 - 1 = 143 at 0.
TEST(Visual2DTransform, APointIsDrawnOnlyInsideTheViewport) {
  TestScreen screen(12, 12);
  set_2d_viewport_and_window(2, 2, 5, 5, 0, 0, 1000, 1000);
  reset_screen_extent();  // a wider extent does not widen the viewport
  set_2d_point(1000, 1000, 0x107);  // the top-right pixel, colour in the low byte
  set_2d_point(1250, 1000, 8);      // one pixel right of the viewport
  set_2d_point(0, -250, 8);         // one pixel below it
  set_2d_point(INT_MIN, INT_MAX, 8);
  EXPECT_EQ(screen.at(6, 2), 7);
  EXPECT_EQ(screen.count(0), 143);
  EXPECT_TRUE(screen.guards_intact());
}

// The answer is 0 when all points share an outcode bit, 2 when no point has one, and 1 otherwise.
// (-5, 101) and (200, 150) share only the bit for above, which is enough for 0. An empty list also
// gives 0, although no point is outside.
TEST(Visual2DTransform, VisibilitySaysNoneSomeOrAll) {
  set_2d_window(0, 0, 100, 100);
  struct Case {
    std::vector<int32_t> x, y;
    int32_t expected;
  };
  const Case cases[] = {
      {{}, {}, 0},
      {{0, 100, 50}, {0, 100, 100}, 2},      // on the edges counts as inside
      {{-1, 50}, {50, 50}, 1},
      {{101, 200}, {0, 100}, 0},             // both right
      {{-5, 200}, {101, 150}, 0},            // both above
      {{-5, 200}, {-1, 101}, 1},             // on opposite sides
      {{INT_MIN, INT_MAX}, {INT_MIN, INT_MIN}, 0},
  };
  for (const Case& c : cases) {
    // An empty vector may hand over a null pointer, so a count of 0 must be answered without
    // reading the arrays.
    EXPECT_EQ(get_2d_visibility(c.x.data(), c.y.data(), static_cast<int32_t>(c.x.size())),
              c.expected);
  }
  EXPECT_EQ(get_2d_outcode(101, 101), OUTCODE_ABOVE | OUTCODE_RIGHT);
  EXPECT_EQ(get_2d_outcode(-1, -1), OUTCODE_BELOW | OUTCODE_LEFT);
}

// Ten units to the pixel turn the filled circle at (200, 700) with radius 80 into centre (20, 100
// - 70) = (20, 30) and radius 8. Drawing the same circles directly in pixels on a second screen
// gives the picture to match.
TEST(Visual2DTransform, CirclesAndTextPositionsGoThroughTheTransform) {
  TestScreen world(101, 101), direct(101, 101);
  set_active_screen(world.screen());
  set_2d_viewport_and_window(0, 0, 101, 101, 0, 0, 1000, 1000);
  draw_2d_circle(500, 200, 130, 0x203);  // radius 13 pixels at (50, 80)
  fill_2d_circle(200, 700, 80, 0x04040404);
  set_active_screen(direct.screen());
  draw_circle(3, 50, 80, 13);
  fill_circle(0x04040404, 20, 30, 8);
  EXPECT_EQ(world.memory(), direct.memory());

  set_active_screen(world.screen());
  set_2d_text_position(250, 400);
  EXPECT_EQ(text_x_position, 25);
  EXPECT_EQ(text_y_position, 60);
  // The position may lie off the screen: x is -2000 / 10 = -200 and y is 100 - 500 = -400.
  set_2d_text_position(-2000, 5000);  // no clipping
  EXPECT_EQ(text_x_position, -200);
  EXPECT_EQ(text_y_position, -400);
}

// The viewport covers columns 2 to 5 and rows 1 to 3, so a bound wrong by one would show as an
// extra or missing line of fives.
TEST(Visual2DTransform, ClearingTheViewportFillsJustIt) {
  TestScreen screen(8, 6);
  set_2d_viewport(2, 1, 4, 3);
  clear_2d_viewport(0x05050505);
  EXPECT_EQ(screen.text(),
            "........\n"
            "..5555..\n"
            "..5555..\n"
            "..5555..\n"
            "........\n"
            "........");
}

}  // namespace
}  // namespace vrel
