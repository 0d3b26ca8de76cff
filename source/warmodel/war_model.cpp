#include "source/warmodel/war_model.h"

#include "library/install/install_lib.h"

namespace vrel {

// The grid, the radars and the battles come with the forces' data.
void initialise_war_model() { trace_startup_step("initialise_war_model"); }
void deinitialise_war_model() { trace_startup_step("deinitialise_war_model"); }
void update_war_model() { trace_startup_step("update_war_model"); }
void init_atarget_designate_time() { trace_startup_step("init_atarget_designate_time"); }
void init_laser_bomb_data() { trace_startup_step("init_laser_bomb_data"); }
void find_battle_cells() { trace_startup_step("find_battle_cells"); }

}  // namespace vrel
