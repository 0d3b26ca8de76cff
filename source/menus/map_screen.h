// The planning map's screen.
#pragma once

namespace vrel {

struct UiObject;

extern UiObject* map_screen;

void redraw_map_waypoint();

}  // namespace vrel
