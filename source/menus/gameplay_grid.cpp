#include "source/menus/gameplay_grid.h"

#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "source/drone/drone_tasks.h"

namespace vrel {

GameplayCell gameplay_data[GAMEPLAY_SECTORS][GAMEPLAY_SECTORS] = {};

GameplayCell* get_gameplay_cell(int32_t x, int32_t y) {
  constexpr int32_t THEATRE_LIMIT = 0x0FFFFFFF;
  if (x < 0 || y < 0 || x > THEATRE_LIMIT || y > THEATRE_LIMIT) return nullptr;
  return &gameplay_data[x >> 22][y >> 22];
}

int32_t count_gameplay_site_targets() {
  int32_t held = 0;
  for (const auto& column : gameplay_data) {
    for (const GameplayCell& cell : column) {
      for (const GameplayObject* site : cell.aaa) held += site && site->own_target;
      for (const GameplayObject* site : cell.sam) held += site && site->own_target;
    }
  }
  return held;
}

// The grid comes with the mission files.
void initialise_static_objects() { trace_startup_step("initialise_static_objects"); }
void find_laser_objects() { trace_startup_step("find_laser_objects"); }

// Without the grid's sides every place counts as friendly ground.
int32_t close_enough_for_successful_landing(int32_t x, int32_t y, Waypoint* waypoint) {
  if (!waypoint) VREL_FATAL("could not find last waypoint");
  constexpr double LANDING_RADIUS = 767999.0;
  const double dx = static_cast<double>(x) - waypoint->x;
  const double dy = static_cast<double>(y) - waypoint->y;
  return dx * dx + dy * dy <= LANDING_RADIUS * LANDING_RADIUS;
}

}  // namespace vrel
