#include "source/weapons/weapon_rounds.h"

#include "library/install/install_lib.h"

namespace vrel {

// The round pool comes with the weapon table.
void update_weapons() { trace_startup_step("update_weapons"); }
void init_mine_waypoints() { trace_startup_step("init_mine_waypoints"); }

}  // namespace vrel
