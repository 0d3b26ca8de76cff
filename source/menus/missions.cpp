#include "source/menus/missions.h"

#include <cstdio>

#include "library/3dvisual/frame_driver.h"
#include "library/config/preferences.h"
#include "library/graphics/mouse.h"
#include "library/install/install_lib.h"
#include "source/game_state.h"

namespace vrel {

namespace {
int32_t current_map = MAP_NONE;
}  // namespace

// The mission files come with the front end.
void initialise_missions() {}

int32_t set_map(int32_t map) {
  static const char* const THEATRE_DIRECTORIES[] = {"vurav.wz", "korea.wz", "afghan.wz", "saratov.wz"};
  if (map == current_map) return 0;
  // Only real theatres have a directory to load from.
  if (map < FIRST_MAP || map > LAST_MAP) return 0;
  current_map = map;
  std::snprintf(game_visual_init.common_directory, sizeof game_visual_init.common_directory, "3DDATA\\");
  std::snprintf(game_visual_init.theatre_directory, sizeof game_visual_init.theatre_directory, "%s\\",
                THEATRE_DIRECTORIES[map - FIRST_MAP]);
  set_preferences_int("Set Map", map);
  set_mouse_pointer(mp_wait);
  game_visual_init.load_flags = (game_visual_init.load_flags & ~1u) | 2u;
  // A theatre that cannot be loaded is fatal, so a return means it is in.
  initialise_3d_visual(&game_visual_init);
  game_visual_init.load_flags &= ~2u;
  return 1;
}

int32_t get_map() { return current_map; }

int32_t current_mission_number = 0;

void remove_destroy_objects() { trace_startup_step("remove_destroy_objects"); }

}  // namespace vrel
