// The planning map of the sample Vurav theatre with one of its missions,
// seen whole: what the map benchmarks and workloads redraw.
#pragma once
#include <string>

#include "bench/sample_tree.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/graphics/display.h"
#include "source/drone/drone_headers.h"
#include "source/menus/map_layers.h"
#include "source/menus/map_screen.h"
#include "source/menus/map_waypoints.h"
#include "source/menus/missions.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::bench {

inline void prepare_planning_map() {
  sample_theatre();
  video_screen_width = 640;
  video_screen_height = 480;
  video_screen_x_max = 639;
  video_screen_y_max = 479;
  set_map(MAP_VURAV);
  initialise_drone_headers();
  initialise_mobile_object_map();
  for (const data_builder::DataFile& f : data_builder::make_mission_files()) {
    if (f.name.size() > 14 && f.name.compare(f.name.size() - 4, 4, ".dta") == 0 &&
        f.name.compare(9, 5, get_map_code(MAP_VURAV)) == 0) {
      load_mission_data_from(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size(), f.name.c_str());
      break;
    }
  }
  if (!map_layers.map_object_screen) initialise_map_redraw();
  // Without the map screen the load leaves the display list to its caller.
  update_waypoint_path();
  set_map_position(MAP_WORLD_CENTRE, MAP_WORLD_CENTRE, MAP_MAX_ZOOM, 0);
}

// Ground, overlay and routes, each drawn through.
inline void redraw_planning_map() {
  redraw_map();
  draw_map_ground_layer();
  draw_map_overlay_layer();
  draw_map_waypoint_layer();
}

}  // namespace vrel::bench
