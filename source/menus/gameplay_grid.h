// The gameplay grid: sides of the ground objects and the laser targets.
#pragma once
#include <cstdint>

namespace vrel {

void initialise_static_objects();
void find_laser_objects();

struct Waypoint;
// Within 767999 units of the waypoint and on allied or neutral ground.
int32_t close_enough_for_successful_landing(int32_t x, int32_t y, Waypoint* waypoint);

}  // namespace vrel
