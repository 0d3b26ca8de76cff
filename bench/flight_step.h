// One simulation step of the whole flight loop (source/game_loop.cpp
// simulation_step: controls, drones, the flight model, weapons, war model,
// avionics, comms and the 3D engine's effects) with the player's helicopter
// set up as the game sets it up, flying over the default theatre from the
// flight frame's eye (150 feet above the first airfield), at 20 frames a
// second. Shared by the step benchmarks and workloads.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench/sample_tree.h"
#include "library/3dvisual/frame_driver.h"
#include "library/install/install_lib.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/comms_panel.h"
#include "source/avionics/instruments.h"
#include "source/avionics/views.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_movement.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/player_drone.h"
#include "source/flight_controls.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"
#include "source/models/flight_model.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/damage.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/weapon_table.h"
#include "source/zknet/serial_link.h"
#include "tools/tests/sample_scene.h"

namespace vrel::bench {

inline constexpr int32_t FLIGHT_STEP_TICKS = 10;  // 1/200 s: 20 frames a second

// The flight's start as the game's set-up makes it, with `model` flying.
inline void set_up_flight_step(int32_t model) {
  sample_theatre();
  test::load_sample_theatre(test::DEFAULT_THEATRE);
  set_startup_tracing(false);
  game_mode = GAME_MODE_SINGLE;
  connection_mode = CONNECTION_NONE;
  rank_mode = RANK_LEADER;
  control_mode = CONTROL_BOTH;
  control_input_type = CONTROL_INPUT_KEYBOARD;
  serial_link_connected = 0;
  invulnerable = no_crashes = 0;
  following_mate = 0;
  game_clock_time = 0;
  set_game_flow(GAME_FLOW_NONE);
  model_id = model;
  const Viewpoint eye = test::look_across_first_airfield(test::FLIGHT_FRAME_FEET, &start_heading);
  start_x = eye.x, start_y = eye.y, start_z = eye.z;
  start_pitch = start_roll = 0;
  reset_flight_model_front_end();
  initialise_vrel_fault_status();
  initialise_avionics_systems();
  initialise_silicon_gunner();
  initialise_controls();
  initialise_view_mode();
  // The drone types as start-up makes them, and the player's own task as a
  // mission gives it: the helicopter is its drone.
  initialise_weapon_data();
  initialise_drone_headers();
  destroy_all_tasks();
  Task* own = create_task();
  set_task_side(own, SIDE_ALLIED);
  set_task_type(own, TASK_STRIKE_OPERATIONS);
  set_user_task(own);
  Drone* helicopter = create_drone(own);
  set_drone_object_number(helicopter, VREL_HELICOPTER_OBJECT);
  helicopter->drone_class = DRONE_CLASS_HELICOPTER;
  initialise_war_model();
  initialise_drones();
  setup_drone_notify_lists();
  initialise_comms_panel();
  initialise_die_flag();
  setup_vrel_drone();
  store_vrel_weapons();
  initialise_flight_model();
  set_view_mode(home_view_mode);
  frame_ticks = FLIGHT_STEP_TICKS;
  frame_time = FLIGHT_STEP_TICKS / 200.0;
  delta_time = static_cast<int32_t>(frame_time * 2147483647.0);
}

inline bool helicopter_flying() { return die_flag == DIE_FLYING && vrel_landed == 0; }

// One step, as the running frame calls it.
inline void run_flight_step() { simulation_step(frame_time, delta_time, 1); }

// Flies `steps` from a fresh start of `model` and starts it afresh again:
// fatal when the helicopter lands or crashes on the way, since a crashed
// helicopter's step does next to nothing.
inline void check_flight_steps(int32_t model, int64_t steps) {
  set_up_flight_step(model);
  for (int64_t i = 0; i < steps; ++i) {
    run_flight_step();
    if (!helicopter_flying()) {
      std::fprintf(stderr, "model %d stopped flying after %lld steps\n", model, static_cast<long long>(i + 1));
      std::abort();
    }
  }
  set_up_flight_step(model);
}

}  // namespace vrel::bench
