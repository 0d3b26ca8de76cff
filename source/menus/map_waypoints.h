// Routes on the planning map: the selected task's routes drawn into the
// route layer (or quickly onto the screen while that layer is redrawn),
// traced as rubber lines while the map is turned, and the view fitted to
// them.
#pragma once
#include <cstdint>

namespace vrel {

struct InputEvent;

constexpr uint8_t MAP_CURRENT_ROUTE_COLOUR = 251;
constexpr uint8_t MAP_OTHER_ROUTE_COLOUR = 248;
// The first rubber line of a route traced during a turn; 0 and 1 are the
// compass needle's.
constexpr int32_t FIRST_ROUTE_RUBBER_LINE = 2;

// 1: into the active screen through the map's 2D view, world lines; 0:
// straight onto the screen while the route layer is being redrawn.
void draw_waypoints(int32_t mode);
// The player's route as rubber lines through the current 2D view.
void display_rubber_waypoints();
// The waypoint tool's press, drag and release at a world point.
void notify_map_waypoint(InputEvent* event, int32_t x, int32_t y);
// The view that shows the whole route of the player's task: the zoom
// stack emptied, north up.
void set_map_to_fit();

}  // namespace vrel
