// Least stand-ins for the front end's services that the flight models use.
#pragma once
#include <cstdint>

#include "source/models/models_forces_least.h"

namespace vrel {

extern int32_t global_debug_cheat_flag;
extern int32_t model_cheats_enabled;

void record_player_position(int32_t x, int32_t y);
int32_t get_game_flow();  // 1 quick start
int32_t close_enough_for_successful_landing(int32_t x, int32_t y, Waypoint* waypoint);
void record_landing_evaluation(int32_t grade);

}  // namespace vrel
