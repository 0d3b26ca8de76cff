// The helmet sight's read-outs and scales as the player reads them, its
// window points and their bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/debug/debug_log.h"
#include "library/maths/trig_tables.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/views.h"

namespace vrel {
namespace {

constexpr BinaryAngle degrees(double d) {
  return static_cast<BinaryAngle>(static_cast<int64_t>(d / 360.0 * 4294967296.0));
}

std::vector<std::string> labels_at(double heading) {
  HeadingLabel labels[8];
  const int32_t n = get_heading_scale_labels(degrees(heading), labels);
  std::vector<std::string> texts;
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0) {
      EXPECT_EQ(labels[i].x - labels[i - 1].x, 3 * 17694) << heading;
    }
    texts.emplace_back(labels[i].text);
  }
  return texts;
}

TEST(HelmetSight, TheHeadingScaleReadsNinetyDegreesEitherSide) {
  compute_trig_tables();
  using V = std::vector<std::string>;
  EXPECT_EQ(labels_at(0), (V{"W", "30", "33", "N", "3", "6", "E"}));
  EXPECT_EQ(labels_at(95), (V{"N", "3", "6", "E", "12", "15", "S"}));
  EXPECT_EQ(labels_at(270), (V{"S", "21", "24", "W", "30", "33", "N"}));
  // At heading 0 north sits on the centre tick.
  HeadingLabel labels[8];
  get_heading_scale_labels(0, labels);
  EXPECT_EQ(labels[3].x, 0);
  // Half way between ticks the scale has moved half a tick left.
  get_heading_scale_labels(degrees(5), labels);
  EXPECT_NEAR(labels[3].x, -17694 / 2, 2);
}

TEST(HelmetSight, ReadOutsAsThePlayerReadsThem) {
  char text[16];
  struct Time {
    int32_t ticks;
    const char* shown;
  };
  const Time times[] = {{0, "0:00"}, {12000 * 3 + 200 * 7, "3:07"}, {600000, "50:00"},
                        {600001, "---"}, {-1, "---"}, {1200000, "---"}};
  for (const Time& t : times) EXPECT_STREQ(get_waypoint_time_text(t.ticks, text, sizeof text), t.shown) << t.ticks;
  struct Altitude {
    int32_t barometric, radar;
    const char* shown;
  };
  const Altitude altitudes[] = {{840 * 900, 671999, "R:799"}, {840 * 900, 672000, "900"},
                                {840 * 50, 840 * 12, "R:12"}};
  for (const Altitude& a : altitudes)
    EXPECT_STREQ(get_altitude_text(a.barometric, a.radar, text, sizeof text), a.shown) << a.radar;
}

TEST(HelmetSight, TheReleaseCueSaysReleaseOnlyInTheSecondAfterThePointPasses) {
  struct Case {
    double dd, dv;
    const char* shown;
    int32_t release;
  };
  // t = -(d . d) / (d . v): closing gives a time, passing a negative one.
  const Case cases[] = {
      {100, -10, "10", 0},   {100, -1000, "0", 0},  {100, 200, "---", 1},
      {100, 100, "---", 0},  {1e9, -1, "100", 0},   {0, 5, "0", 0},
      {100, 0, "---", 0},
  };
  for (const Case& c : cases) {
    char text[16];
    int32_t release = -1;
    EXPECT_STREQ(get_release_cue(c.dd, c.dv, &release, text, sizeof text), c.shown) << c.dd << " " << c.dv;
    EXPECT_EQ(release, c.release) << c.dd << " " << c.dv;
  }
}

TEST(HelmetSight, DirectionsBecomeWindowPointsHeldToTheView) {
  compute_trig_tables();
  int32_t x, y;
  calculate_screen_position(&x, &y, 0, 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  calculate_screen_position(&x, &y, degrees(45), degrees(-45));
  EXPECT_NEAR(x, IHADSS_UNIT, 1024);
  EXPECT_NEAR(y, -IHADSS_UNIT, 1024);
  // Beyond 88 and 85 degrees the tangent stops growing.
  int32_t x2, y2;
  calculate_screen_position(&x, &y, degrees(88), degrees(85));
  calculate_screen_position(&x2, &y2, degrees(120), degrees(89));
  EXPECT_EQ(x, x2);
  EXPECT_EQ(y, y2);
  EXPECT_GT(x, 28 * IHADSS_UNIT);

  struct Bound {
    int32_t view, x, y, bx, by;
  };
  const Bound bounds[] = {
      {VIEW_PILOT, 400000, 400000, GLASS_X_MAX, GLASS_Y_MAX},
      {VIEW_PILOT, -400000, -400000, GLASS_X_MIN, GLASS_Y_MIN},
      {VIEW_CO_PILOT, 0x200000, -0x200000, IHADSS_UNIT, -0xE0000},
      {VIEW_CO_PILOT, 10, 0x200000, 10, 0xA0000},
      {VIEW_OPTICS, -0x200000, 0x200000, -IHADSS_UNIT, 0xC0000},
  };
  for (const Bound& b : bounds) {
    view_mode = b.view;
    x = b.x, y = b.y;
    bound_reticle_to_view_mode(&x, &y);
    EXPECT_EQ(x, b.bx) << b.view;
    EXPECT_EQ(y, b.by) << b.view;
  }
}

TEST(HelmetSight, TheContrastKeyTogglesAndOtherViewsAreFatal) {
  compute_trig_tables();
  ihadss_colour = IHADSS_DAY_COLOUR;
  change_ihadss_contrast();
  EXPECT_EQ(ihadss_colour, IHADSS_NIGHT_COLOUR);
  change_ihadss_contrast();
  EXPECT_EQ(ihadss_colour, IHADSS_DAY_COLOUR);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  view_mode = VIEW_EXTERNAL;
  EXPECT_EXIT(
      {
        install_debug_log();
        draw_ihadss_display();
      },
      ::testing::ExitedWithCode(10),
              "Attempting to draw hud in a non applicable view mode!");
}

}  // namespace
}  // namespace vrel
