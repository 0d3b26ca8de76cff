// The planning map's screen.
#pragma once

namespace vrel {

struct UiObject;

extern UiObject* map_screen;
// Its own Exit, hidden while the debrief shows its own.
extern UiObject* map_exit_button;

void redraw_map_waypoint();

}  // namespace vrel
