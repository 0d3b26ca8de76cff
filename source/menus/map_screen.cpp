#include "source/menus/map_screen.h"

#include "library/install/install_lib.h"

namespace vrel {

UiObject* map_screen = nullptr;
UiObject* map_exit_button = nullptr;

void redraw_map_waypoint() { trace_startup_step("redraw_map_waypoint"); }

}  // namespace vrel
