#include "source/menus/gameplay_grid.h"

#include "library/install/install_lib.h"

namespace vrel {

// The grid comes with the mission files.
void initialise_static_objects() { trace_startup_step("initialise_static_objects"); }
void find_laser_objects() { trace_startup_step("find_laser_objects"); }

}  // namespace vrel
