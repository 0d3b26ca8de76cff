#include "source/warmodel/war_model.h"

#include "library/install/install_lib.h"
#include "library/maths/random.h"

namespace vrel {

uint32_t war_model_random_number = 0;

int32_t war_model_random() {
  return static_cast<int32_t>(step_private_random_stream(war_model_random_number));
}

// The grid, the radars and the battles come with the forces' data.
void initialise_war_model() { trace_startup_step("initialise_war_model"); }
void deinitialise_war_model() { trace_startup_step("deinitialise_war_model"); }
void update_war_model() { trace_startup_step("update_war_model"); }
void init_atarget_designate_time() { trace_startup_step("init_atarget_designate_time"); }
void init_laser_bomb_data() { trace_startup_step("init_laser_bomb_data"); }
void find_battle_cells() { trace_startup_step("find_battle_cells"); }

// Until targets are acquired no aircraft holds one to check, and no ship
// fires on the move.
void check_air_drone_target_lock(Drone*) {}
void move_fire_drone_action(Drone*) {}

}  // namespace vrel
