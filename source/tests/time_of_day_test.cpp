// Daylight from the clock, the enemy-strength table and the aim points.
// Integer results are exact; the expected values are worked from the
// formulas (1.31 products rounded to nearest, divisions truncated).
#include <gtest/gtest.h>

#include <climits>

#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/time_of_day.h"

namespace vrel {
namespace {

// Clock ticks in an hour: 12000 a minute times 60, or 200 a second.
constexpr int32_t HOUR = 720000;

// Sets the clock and light globals before each test, since the functions under test keep their
// state there. The starting pitch is -30 degrees, where a full turn is 2^32. forces_type is not
// among them, so the test that changes it has to restore it.
class TimeOfDay : public ::testing::Test {
 protected:
  void SetUp() override {
    game_clock_time = 0;
    mission_time_of_day = 12 * HOUR;
    game_visual_config.darkness = 0;
    game_visual_config.light_heading = 0;
    game_visual_config.light_pitch = -357913941;
  }
};

// Twilight lasts 2880000 ticks at both ends of the day. One tick before 08:00 the darkness is 2^31
// / 2880000 = 745.65, truncated to 745; at 21:00 three of the four hours have gone, giving 0.75 x
// 2^31 = 1610612736.
TEST_F(TimeOfDay, DarknessFollowsTheClockThroughDawnAndDusk) {
  const struct {
    int32_t time;
    int32_t darkness;
  } cases[] = {
      {0, 0x7fffffff},          {4 * HOUR, 0x7fffffff}, {4 * HOUR + 1, 2147482902},
      {6 * HOUR, 1073741824},   {8 * HOUR - 1, 745},     {8 * HOUR, 0},
      {18 * HOUR, 0},           {20 * HOUR, 1073741824}, {21 * HOUR, 1610612736},
      {22 * HOUR - 1, 2147482902}, {22 * HOUR, 0x7fffffff}, {TICKS_PER_DAY, 0x7fffffff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    set_light_levels(c.time);
    EXPECT_EQ(game_visual_config.darkness, c.darkness);
  }
}

// The heading is q times 120 degrees and the elevation (1 - q) times 90, held at 60. At 06:10 q is
// 4920000 / 5040000, so the heading jumps from -120 to about -117.1 degrees and the elevation from
// 0 to about 2.1. The rows one tick apart pin both jumps.
TEST_F(TimeOfDay, TheSunTurnsFromMinus120ToPlus120DegreesAndRisesTo60) {
  const struct {
    int32_t time;
    int32_t heading, pitch;
  } cases[] = {
      {6 * HOUR, -0x55555555, 0},
      {4439999, -0x55555555, 0},
      {4440000, -1397568722, -25565282},  // 06:10: q = 0.976
      {12 * HOUR, -204522252, -0x2aaaaaab},  // q = 1/7: -17.14 degrees, elevation held at 60
      {13 * HOUR, 0, -0x2aaaaaab},
      {11000000, 465856241, -0x2aaaaaab},
      {14280000, 1397568722, -25565282},
      {14280001, 0x55555555, 0},
      {20 * HOUR, 0x55555555, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    set_sun_position(c.time);
    EXPECT_EQ(game_visual_config.light_heading, c.heading);
    EXPECT_EQ(game_visual_config.light_pitch, c.pitch);
  }
  // Before 06:00 and after 20:00 the light stays where it was.
  game_visual_config.light_heading = 123;
  game_visual_config.light_pitch = -456;
  set_sun_position(6 * HOUR - 1);
  set_sun_position(21 * HOUR);
  EXPECT_EQ(game_visual_config.light_heading, 123);
  EXPECT_EQ(game_visual_config.light_pitch, -456);
}

TEST_F(TimeOfDay, TheLightIsRenewedOnceAGameMinuteAndNeverWrapsPastMidnight) {
  mission_time_of_day = 20 * HOUR;
  initialise_lighting();
  EXPECT_EQ(game_visual_config.darkness, 1073741824);
  EXPECT_EQ(next_update_time, 12000);
  // One tick short of the due time, so the call must leave the light alone.
  game_clock_time = 11999;
  update_lighting();
  EXPECT_EQ(game_visual_config.darkness, 1073741824);
  game_clock_time = 12000;  // 20:01
  update_lighting();
  EXPECT_EQ(game_visual_config.darkness, 1082689672);  // (20:01 - 18:00) / 4 hours of 2^31
  EXPECT_EQ(next_update_time, 24000);

  // A flight from 23:00 stays dark all night and next morning.
  mission_time_of_day = 23 * HOUR;
  // Needed to bring the due time back to 12000; it still stands at 24000 from the flight above.
  initialise_lighting();
  // Steps by exactly one interval, so every pass renews the light. The last pass is 35 hours after
  // the first midnight of the mission day; wrapped, that would be 11:00 and full daylight, but the
  // time is held at the end of the day.
  for (game_clock_time = 12000; game_clock_time <= 12 * HOUR; game_clock_time += 12000) {
    update_lighting();
    ASSERT_EQ(game_visual_config.darkness, 0x7fffffff);
  }
}

TEST_F(TimeOfDay, EveryStrengthLevelReadsItsRowAndLevelsOutsideTheTableTheNearest) {
  const int32_t rows[12][7] = {
      {1400, 40, 40, 110, 118, 55, 12}, {1200, 50, 50, 100, 116, 60, 11},
      {1000, 60, 55, 90, 114, 65, 10},  {900, 65, 60, 75, 112, 70, 9},
      {800, 70, 65, 60, 110, 75, 8},    {600, 75, 70, 50, 108, 80, 7},
      {400, 80, 75, 40, 106, 85, 6},    {500, 85, 80, 35, 104, 90, 5},
      {200, 90, 90, 30, 102, 95, 4},    {0, 100, 100, 25, 100, 100, 3},
      {0, 105, 110, 20, 90, 110, 2},    {0, 110, 120, 15, 80, 120, 1},
  };
  // Reads the row through the seven getters, in column order, for whatever forces_type holds at
  // the call.
  auto row_of = [] {
    return std::vector<int32_t>{get_forces_base_acquire_time(),       get_forces_damage_modifier(),
                                get_forces_range_modifier(),          get_forces_decoy_interval_modifier(),
                                get_forces_fire_interval_modifier(),  get_forces_burst_size_modifier(),
                                get_forces_decoy_modifier()};
  };
  for (int32_t level = -2; level <= 9; ++level) {
    SCOPED_TRACE(level);
    forces_type = level;
    // Level -2 is the first row, hence the offset of 2.
    EXPECT_EQ(row_of(), std::vector<int32_t>(rows[level + 2], rows[level + 2] + 7));
  }
  // The extreme values also check that the level is limited before the table offset is taken off:
  // INT_MAX + 2 would overflow.
  for (int32_t level : {-3, INT_MIN}) {
    forces_type = level;
    EXPECT_EQ(row_of(), std::vector<int32_t>(rows[0], rows[0] + 7));
  }
  for (int32_t level : {10, INT_MAX}) {
    forces_type = level;
    EXPECT_EQ(row_of(), std::vector<int32_t>(rows[11], rows[11] + 7));
  }
  // The fixture does not reset this global, so later tests rely on it here.
  forces_type = 0;
}

// One call of get_intercept_point. An iterations value of -1 picks the closed form; 0 or more is
// the number of refinement passes.
struct InterceptCase {
  const char* name;
  Vector3 shooter;
  int32_t speed;
  Vector3 target, velocity;
  int32_t scale, iterations;
  Vector3 expected;
};

TEST(InterceptPoint, ClosedAndIterativeFormsMeetTheTargetOrFallBackToIt) {
  // Scales are 1.31 fractions: UNIT is just below 1.0, and SIXTEENTH is 2^27 / 2^31. With the
  // latter, a range of 1000 at speed 100 gives 10 / 16 = 0.625, which moves a velocity of 64 by
  // 40.
  constexpr int32_t UNIT = 0x7fffffff;
  constexpr int32_t SIXTEENTH = 0x08000000;
  constexpr int32_t EDGE = 0x0FFFFFFF;
  const InterceptCase cases[] = {
      {"crossing: t = 12.5", {0, 0, 0}, 100, {1000, 0, 0}, {0, 60, 0}, UNIT, -1, {1000, 750, 0}},
      {"no solution (slower than a crossing target)", {0, 0, 0}, 100, {1000, 0, 0}, {0, 200, 0}, UNIT, -1, {1000, 0, 0}},
      {"receding faster than the round: t < 0", {0, 0, 0}, 100, {1000, 0, 0}, {200, 0, 0}, UNIT, -1, {1000, 0, 0}},
      {"as fast, coming head on: t = -c / b", {0, 0, 0}, 100, {1000, 0, 0}, {-100, 0, 0}, UNIT, -1, {500, 0, 0}},
      {"as fast, moving away", {0, 0, 0}, 100, {1000, 0, 0}, {100, 0, 0}, UNIT, -1, {1000, 0, 0}},
      {"beyond the edge and the ceiling: clamped", {EDGE - 10255, 0, 2559000}, 2000, {EDGE - 255, 0, 2559000}, {1000, 0, 1000}, UNIT, -1, {EDGE, 0, 2560000}},
      {"iterative, none: the target", {0, 0, 0}, 100, {1000, 0, 0}, {0, 64, 0}, SIXTEENTH, 0, {1000, 0, 0}},
      {"iterative, one: 64 x 0.625", {0, 0, 0}, 100, {1000, 0, 0}, {0, 64, 0}, SIXTEENTH, 1, {1000, 40, 0}},
      {"iterative, settled", {0, 0, 0}, 100, {1000, 0, 0}, {0, 64, 0}, SIXTEENTH, 5, {1000, 40, 0}},
      {"iterative, speed 0: the target", {0, 0, 0}, 0, {1000, 0, 0}, {0, 64, 0}, SIXTEENTH, 3, {1000, 0, 0}},
      {"iterative, speed INT_MIN: 2^31", {0, 0, 0}, INT_MIN, {1000, 0, 0}, {0, 1 << 26, 0}, SIXTEENTH, 1, {1000, 2, 0}},
      {"iterative, quotient beyond 32 bits: the target", {0, 0, 0}, 100, {1000, 0, 0}, {0, 64, 0}, INT_MIN, 1, {1000, 0, 0}},
      {"iterative beyond the edge: not clamped", {EDGE - 1010, 0, 0}, 100, {EDGE - 10, 0, 0}, {1000, 0, 0}, SIXTEENTH, 1, {EDGE + 615, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No expected point holds -1, so a result that was never written fails the comparison.
    Vector3 result{-1, -1, -1};
    get_intercept_point(c.shooter, c.speed, c.target, c.velocity, c.scale, c.iterations, result);
    EXPECT_EQ(result, c.expected);
  }
}

}  // namespace
}  // namespace vrel
