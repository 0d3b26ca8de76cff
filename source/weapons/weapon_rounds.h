// Weapon rounds in flight: the per-step driver and the mine-lay points.
#pragma once

namespace vrel {

void update_weapons();
void init_mine_waypoints();

}  // namespace vrel
