// Least stand-ins for the game loop's shared state that the flight models,
// the lighting and the debug aids read and write.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"
#include "source/models/models_visual_3d_least.h"

namespace vrel {

extern double frame_time;
extern int32_t delta_time;
extern double frame_rate;
extern double average_frame_rate;
extern int32_t game_clock_time;

extern int32_t game_mode;
extern int32_t connection_mode;
extern int32_t control_mode;

extern int32_t die_flag;
extern int32_t collision_object;
extern int32_t no_crashes;
extern int32_t prompt_for_game_quit;
extern int32_t game_loop_active;

extern int32_t start_x, start_y, start_z;
extern BinaryAngle start_heading, start_pitch, start_roll;
extern int32_t start_fuel;

extern VisualConfig game_visual_config;
extern int32_t do_not_exceed_map_sector_scan;

// The first reason wins; 0 and reasons above 12 are ignored, and the crash
// reasons are filtered by invulnerable and no_crashes.
void set_die_flag(int32_t reason);

}  // namespace vrel
