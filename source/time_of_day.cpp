/*
 * Turns the mission clock into darkness and a sun direction, looks up enemy-strength modifiers and
 * computes aim points for moving targets. initialise_lighting sets the light from the mission's
 * start time and must come before update_lighting, which renews it once a game minute from the
 * running clock. Both write into game_visual_config. The modifier getters share one table lookup
 * steered by forces_type, while the aim-point calculation keeps no state. Times are in ticks, 200
 * a second, angles are fractions of a 2^32 turn, and fractions are 1.31 fixed point.
 */
#include "source/time_of_day.h"

#include <algorithm>
#include <cmath>

#include "library/maths/vectors.h"
#include "source/game_loop.h"
#include "source/game_state.h"

namespace vrel {

// Time of day at which the mission starts; 8640000 is 12:00.
int32_t mission_time_of_day = 8640000;
int32_t start_time = 0;
int32_t next_update_time = 0;
// May hold a level outside the table; it is limited on reading, not here.
int32_t forces_type = 0;

// Row 0 belongs to MIN_FORCES_TYPE, so a level's row is the level minus that minimum.
const ForcesRow forces_info[MAX_FORCES_TYPE - MIN_FORCES_TYPE + 1] = {
    {1400, 40, 40, 110, 118, 55, 12}, {1200, 50, 50, 100, 116, 60, 11},
    {1000, 60, 55, 90, 114, 65, 10},  {900, 65, 60, 75, 112, 70, 9},
    {800, 70, 65, 60, 110, 75, 8},    {600, 75, 70, 50, 108, 80, 7},
    {400, 80, 75, 40, 106, 85, 6},    {500, 85, 80, 35, 104, 90, 5},
    {200, 90, 90, 30, 102, 95, 4},    {0, 100, 100, 25, 100, 100, 3},
    {0, 105, 110, 20, 90, 110, 2},    {0, 110, 120, 15, 80, 120, 1},
};

namespace {

constexpr int32_t LIGHTING_INTERVAL = 12000;  // one game minute
constexpr int32_t NIGHT_ENDS = 2880000;       // 04:00
constexpr int32_t DAY_STARTS = 5760000;       // 08:00
constexpr int32_t DAY_ENDS = 12960000;        // 18:00
constexpr int32_t NIGHT_STARTS = 15840000;    // 22:00
// Length of both dawn and dusk, four hours.
constexpr int64_t TWILIGHT = 2880000;
constexpr int32_t SUN_FIRST = 4320000;        // 06:00
constexpr int32_t SUN_RISEN = 4440000;        // 06:10
constexpr int32_t SUN_NOON = 9360000;         // 13:00
constexpr int32_t SUN_SETTING = 14280000;     // 19:50
constexpr int32_t SUN_LAST = 14400000;        // 20:00
// Seven hours, ten minutes more than lie between 13:00 and either end of the sun's moving span.
// The fraction therefore peaks at 0.976 and fits 32 bits, which 1.0 would not.
constexpr int64_t HALF_SUN_DAY = 5040000;
constexpr int32_t SUN_SIDE = 0x55555555;      // 120 degrees
constexpr int32_t HIGHEST_SUN = 0x2aaaaaab;   // 60 degrees
constexpr int64_t ONE = int64_t{1} << 31;

const ForcesRow& get_forces_row() {
  // Limits the level before subtracting, so extreme values can neither overflow nor index outside
  // the table.
  return forces_info[std::clamp(forces_type, MIN_FORCES_TYPE, MAX_FORCES_TYPE) - MIN_FORCES_TYPE];
}

// Heading and pitch of the sun for q, the 1.31 fraction of the half day
// still to go (morning, sign -1) or gone (afternoon, sign +1).
void set_sun_from_fraction(int64_t q, int32_t sign) {
  const int32_t heading = multiply_fixed(static_cast<int32_t>(q), SUN_SIDE);
  // 0x40000000 is 90 degrees, reached at q = 0. The limit below holds the sun at 60 while q is at
  // most 1/3, from 10:40 to 15:20.
  const int32_t elevation = round_fixed_product((ONE - q) * 0x40000000);
  game_visual_config.light_heading = sign < 0 ? -heading : heading;
  // A sun above the horizon has a negative pitch.
  game_visual_config.light_pitch = -std::clamp(elevation, 0, HIGHEST_SUN);
}

}  // namespace

void initialise_lighting() {
  set_light_levels(mission_time_of_day);
  set_sun_position(mission_time_of_day);
  start_time = 0;
  next_update_time = LIGHTING_INTERVAL;
}

void update_lighting() {
  if (game_clock_time < next_update_time) return;
  // Added in 64 bits and held at the end of the day, so a flight past midnight stays in the night
  // instead of starting a new morning.
  const int64_t t = std::clamp<int64_t>(
      int64_t{game_clock_time} + mission_time_of_day - start_time, 0, TICKS_PER_DAY);
  set_light_levels(static_cast<int32_t>(t));
  set_sun_position(static_cast<int32_t>(t));
  // Counted from the present clock, not from the missed due time, so a long gap leads to one
  // update rather than a burst.
  next_update_time = game_clock_time + LIGHTING_INTERVAL;
}

void set_light_levels(int32_t t) {
  int32_t darkness;
  // The ends belong to the night: at exactly 04:00 or 22:00 the twilight formulas would give 2^31,
  // one more than an int32_t holds.
  if (t <= NIGHT_ENDS || t >= NIGHT_STARTS) {
    darkness = 0x7fffffff;
  } else if (t < DAY_STARTS) {
    darkness = static_cast<int32_t>((DAY_STARTS - int64_t{t}) * ONE / TWILIGHT);
  } else if (t <= DAY_ENDS) {
    darkness = 0;
  } else {
    darkness = static_cast<int32_t>((int64_t{t} - DAY_ENDS) * ONE / TWILIGHT);
  }
  game_visual_config.darkness = darkness;
}

void set_sun_position(int32_t t) {
  // Outside 06:00 to 20:00 the last direction is kept, also when called from initialise_lighting.
  if (t < SUN_FIRST || t > SUN_LAST) return;
  if (t < SUN_NOON) {
    if (t < SUN_RISEN) {
      game_visual_config.light_heading = -SUN_SIDE;
      game_visual_config.light_pitch = 0;
    } else {
      set_sun_from_fraction((SUN_NOON - int64_t{t}) * ONE / HALF_SUN_DAY, -1);
    }
  } else if (t > SUN_SETTING) {
    game_visual_config.light_heading = SUN_SIDE;
    game_visual_config.light_pitch = 0;
  } else {
    set_sun_from_fraction((int64_t{t} - SUN_NOON) * ONE / HALF_SUN_DAY, +1);
  }
}

int32_t get_forces_base_acquire_time() { return get_forces_row().base_acquire_time; }
int32_t get_forces_damage_modifier() { return get_forces_row().damage_modifier; }
int32_t get_forces_range_modifier() { return get_forces_row().range_modifier; }
int32_t get_forces_decoy_interval_modifier() { return get_forces_row().decoy_interval_modifier; }
int32_t get_forces_fire_interval_modifier() { return get_forces_row().fire_interval_modifier; }
int32_t get_forces_burst_size_modifier() { return get_forces_row().burst_size_modifier; }
int32_t get_forces_decoy_modifier() { return get_forces_row().decoy_modifier; }

// Solves for the time t at which a round from the shooter meets the target, then moves the target
// along its velocity for that long. With iterations at -1 it solves a quadratic; otherwise it
// refines the aim point in that many passes, and 0 returns the target itself.
void get_intercept_point(const Vector3& shooter, int32_t speed, const Vector3& target,
                         const Vector3& velocity, int32_t scale, int32_t iterations,
                         Vector3& result) {
  if (iterations == -1) {
    const double vx = multiply_fixed(velocity.x, scale);
    const double vy = multiply_fixed(velocity.y, scale);
    const double vz = multiply_fixed(velocity.z, scale);
    const double dx = static_cast<double>(target.x) - shooter.x;
    const double dy = static_cast<double>(target.y) - shooter.y;
    const double dz = static_cast<double>(target.z) - shooter.z;
    const double s = speed;
    const double a = vx * vx + vy * vy + vz * vz - s * s;
    const double b = 2.0 * (vx * dx + vy * dy + vz * dz);
    const double c = dx * dx + dy * dy + dz * dz;
    double t = -1.0;
    // For speed 100 against a target 1000 away crossing at 60, a = -6400, b = 0 and c = 1000000,
    // so t = 160000 / 12800 = 12.5. When the speeds are equal a is 0 and the equation is linear.
    // If there is no root, t keeps its -1 and the target is returned.
    if (b * b >= 4.0 * a * c) {
      if (a != 0.0) {
        t = (-b - std::sqrt(b * b - 4.0 * a * c)) / (2.0 * a);
      } else if (b != 0.0) {
        t = -c / b;
      }
    }
    if (t < 0.0) {
      result = target;
      return;
    }
    // Clamped as doubles first, so a far aim point never overflows.
    auto place = [t](int32_t from, double v, double high) {
      return static_cast<int32_t>(std::clamp(std::trunc(from + v * t), 0.0, high));
    };
    result = {place(target.x, vx, 0x0FFFFFFF), place(target.y, vy, 0x0FFFFFFF),
              place(target.z, vz, 2560000)};
    return;
  }

  Vector3 aim = target;
  const uint32_t divisor = get_magnitude(speed);
  for (int32_t i = 0; i < iterations; ++i) {
    if (divisor == 0) {  // no flight time to a standing shot
      aim = target;
      break;
    }
    // The range is taken to the latest aim point, but the lead below is added to the target, so
    // passes refine the lead instead of summing it.
    const uint64_t range = static_cast<uint32_t>(get_3d_range(subtract_wrapping(aim.x, shooter.x),
                                                              subtract_wrapping(aim.y, shooter.y),
                                                              subtract_wrapping(aim.z, shooter.z)));
    const uint64_t quotient = range * get_magnitude(scale) / divisor;
    // A larger quotient would not leave room for the product with a velocity in 64 bits.
    if (quotient > 0xFFFFFFFFu) {
      aim = target;
      break;
    }
    const auto f = static_cast<int64_t>(quotient);
    // Unlike the closed form, this is not clamped to the map's edge or ceiling.
    aim = {add_wrapping(target.x, round_fixed_product(velocity.x * f)),
           add_wrapping(target.y, round_fixed_product(velocity.y * f)),
           add_wrapping(target.z, round_fixed_product(velocity.z * f))};
  }
  result = aim;
}

}  // namespace vrel
