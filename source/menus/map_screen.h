// The planning map's screen.
#pragma once

namespace vrel {

void redraw_map_waypoint();

}  // namespace vrel
