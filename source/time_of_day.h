// Time of day and lighting, the enemy-strength table and the intercept point.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

// Ticks of 1/200 s since midnight at take-off (set by the mission data and
// the link set-up); 12:00 at start-up.
inline constexpr int32_t TICKS_PER_DAY = 17280000;
extern int32_t mission_time_of_day;
// The game clock at take-off and at the next lighting update.
extern int32_t start_time;
extern int32_t next_update_time;

// Light from mission_time_of_day; then once a game minute from the clock.
void initialise_lighting();
void update_lighting();
// Darkness and sunlight of game_visual_config for a time of day.
void set_light_levels(int32_t time);
void set_sun_position(int32_t time);

// The enemy-strength level: 0 to 9 from the preferences screen; the table
// has rows for MIN_FORCES_TYPE to MAX_FORCES_TYPE.
constexpr int32_t MIN_FORCES_TYPE = -2;
constexpr int32_t MAX_FORCES_TYPE = 9;
extern int32_t forces_type;

struct ForcesRow {
  int32_t base_acquire_time;
  int32_t damage_modifier;
  int32_t range_modifier;
  int32_t decoy_interval_modifier;
  int32_t fire_interval_modifier;
  int32_t burst_size_modifier;
  int32_t decoy_modifier;
};
extern const ForcesRow forces_info[MAX_FORCES_TYPE - MIN_FORCES_TYPE + 1];

// Each returns its column of the current level's row; a level outside the
// table reads the nearest row.
int32_t get_forces_base_acquire_time();
int32_t get_forces_damage_modifier();
int32_t get_forces_range_modifier();
int32_t get_forces_decoy_interval_modifier();
int32_t get_forces_fire_interval_modifier();
int32_t get_forces_burst_size_modifier();
int32_t get_forces_decoy_modifier();

// The aim point at which a projectile of the given speed meets the target.
// Iterations -1: the closed form (target velocity scaled by `scale` as 1.31;
// the result clamped to the theatre and 10000 feet); n >= 0: n refinements
// of the flight time (range x |scale| / |speed|), unclamped. Without a
// solution, or with speed 0, the result is the target's position.
void get_intercept_point(const Vector3& shooter, int32_t speed, const Vector3& target,
                         const Vector3& velocity, int32_t scale, int32_t iterations,
                         Vector3& result);

}  // namespace vrel
