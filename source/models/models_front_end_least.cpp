/*
 * Reports game flow and landing closeness from models_least_stage, counts position reports and
 * appends landing grades in call order; the coordinates and waypoint passed are ignored.
 */
#include "source/models/models_front_end_least.h"

#include "source/models/models_stage_least.h"

namespace vrel {

int32_t global_debug_cheat_flag = 0;
int32_t model_cheats_enabled = 0;

void record_player_position(int32_t, int32_t) { ++models_least_stage.player_positions; }
int32_t get_game_flow() { return models_least_stage.game_flow; }
int32_t close_enough_for_successful_landing(int32_t, int32_t, Waypoint*) {
  return models_least_stage.close_enough;
}
void record_landing_evaluation(int32_t grade) { models_least_stage.landing_grades.push_back(grade); }

}  // namespace vrel
