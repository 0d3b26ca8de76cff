// The gameplay grid: sides of the ground objects and the laser targets.
#pragma once

namespace vrel {

void initialise_static_objects();
void find_laser_objects();

}  // namespace vrel
