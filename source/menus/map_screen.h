// The planning map's screen.
#pragma once
#include <cstdint>

#include "source/menus/map_briefing.h"
#include "source/menus/map_task_box.h"
#include "source/menus/map_view.h"

namespace vrel {

struct UiObject;
struct InputEvent;

extern UiObject* map_screen;
// Its own Exit, hidden while the debrief shows its own.
extern UiObject* map_exit_button;

void redraw_map_waypoint();
// Over a fade, the map screen with its mission; back once the display has
// been idle, the arrow pointer on.
void show_map_screen();
// The sides layer on (1) or off (0), kept as the preference "Key Sides".
void set_map_sides(int32_t on);
// The view that shows the whole route of the player's task.
void set_map_to_fit();

}  // namespace vrel
