/*
 * Holds the clock, mode and start-state globals, and decides through set_die_flag which reason
 * ends a flight, subject to invulnerable and no_crashes.
 */
#include "source/models/models_game_loop_least.h"

#include "source/models/models_avionics_least.h"

namespace vrel {

double frame_time = 0.0;
int32_t delta_time = 0;
double frame_rate = 0.0;
double average_frame_rate = 0.0;
int32_t game_clock_time = 0;
int32_t game_mode = 0;
int32_t connection_mode = 0;
int32_t control_mode = 2;
int32_t die_flag = 0;
int32_t collision_object = 0;
int32_t no_crashes = 0;
int32_t prompt_for_game_quit = 0;
int32_t game_loop_active = 0;
int32_t start_x = 136314880, start_y = 136314880, start_z = 256000;
BinaryAngle start_heading = 0, start_pitch = 0, start_roll = 0;
int32_t start_fuel = 2130;
VisualConfig game_visual_config = {7,       -262144, 4194304, 0, -357913941, 0, 2176000,
                                   2304000, 2,       3,       0, 0,          nullptr, 0x0a};
int32_t do_not_exceed_map_sector_scan = 7;

void set_die_flag(int32_t reason) {
  // The first accepted reason stands while die_flag is nonzero: 5 then 2 leaves 5. A refused
  // reason leaves it zero, so a later one can still be taken.
  if (die_flag != 0 || reason <= 0 || reason > 12) return;
  const bool crash = reason == 2 || reason == 3 || reason == 12;
  if (crash && (invulnerable != 0 || no_crashes != 0)) return;
  // no_crashes does not cover these two: with it alone set, 2 is dropped but 4 is stored.
  if ((reason == 4 || reason == 11) && invulnerable != 0) return;
  die_flag = reason;
}

}  // namespace vrel
