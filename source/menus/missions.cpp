#include "source/menus/missions.h"

#include "library/config/preferences.h"
#include "library/system/install_lib.h"

namespace vrel {

namespace {
int32_t current_map = MAP_NONE;
}  // namespace

// The mission files come with the front end.
void initialise_missions() {}

// The theatre's directory and data load come with the 3D engine.
void set_map(int32_t map) {
  if (map == current_map) return;
  current_map = map;
  set_preferences_int("Set Map", map);
}

int32_t get_map() { return current_map; }

int32_t current_mission_number = 0;

void remove_destroy_objects() { trace_startup_step("remove_destroy_objects"); }

}  // namespace vrel
