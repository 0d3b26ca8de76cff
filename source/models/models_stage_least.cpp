/*
 * Holds the one stage object that tests write answers to and read records from, and puts it and
 * the shared game state back to start values between tests.
 */
#include "source/models/models_stage_least.h"

#include "source/models/models_avionics_least.h"
#include "source/models/models_flight_controls_least.h"
#include "source/models/models_front_end_least.h"
#include "source/models/models_game_loop_least.h"

namespace vrel {

ModelsLeastStage models_least_stage;

void reset_models_least_stage() {
  // Assigning a fresh stage also empties the recorded lists and drops a terrain function left by
  // an earlier test.
  models_least_stage = ModelsLeastStage{};
  frame_time = 0.0;
  delta_time = 0;
  game_clock_time = 0;
  game_mode = connection_mode = 0;
  control_mode = 2;
  die_flag = collision_object = no_crashes = prompt_for_game_quit = 0;
  game_loop_active = 1;
  start_fuel = 2130;
  vrel_faults = 0;
  invulnerable = 0;
  view_mode = 0;
  inner_pod_cannon_flag = 0;
  cannon_pod_object = cannon_pod_object_2 = nullptr;
  global_debug_cheat_flag = model_cheats_enabled = 0;
  control_input_type = 1;
  control_has_abs_throttle = 0;
  clear_control_inputs();
  user_drone = nullptr;
}

}  // namespace vrel
