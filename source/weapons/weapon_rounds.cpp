#include "source/weapons/weapon_rounds.h"

#include "library/install/install_lib.h"

namespace vrel {

// The round pool comes with the weapon table.
void update_weapons() { trace_startup_step("update_weapons"); }
void init_mine_waypoints() { trace_startup_step("init_mine_waypoints"); }

// Until the pool exists no slot is ever free.
WeaponRound* construct_unguided_weapon(int32_t, const Viewpoint&, TargetRecord*, Drone*) { return nullptr; }
WeaponRound* construct_guided_weapon(int32_t, const Viewpoint&, TargetRecord*, TargetRecord*, const TargetRecord*,
                                     Drone*) {
  return nullptr;
}
WeaponRound* construct_simple_weapon(int32_t, const Viewpoint&, TargetRecord*, int32_t, Drone*) { return nullptr; }
void launch_round(WeaponRound*) {}

}  // namespace vrel
