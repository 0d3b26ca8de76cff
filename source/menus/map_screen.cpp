#include "source/menus/map_screen.h"

#include "library/config/preferences.h"
#include "library/install/install_lib.h"

namespace vrel {

UiObject* map_screen = nullptr;

void redraw_map_waypoint() { trace_startup_step("redraw_map_waypoint"); }

// The layer itself comes with the map's drawing; the key is kept already.
void set_map_sides(int32_t on) { set_preferences_int("Key Sides", on ? 1 : 0); }

// The view, the panel and the script come with the planning map's pages.
void set_map_to_fit() { trace_startup_step("set_map_to_fit"); }
void set_briefing_subtitles(const char*, const char*) { trace_startup_step("set_briefing_subtitles"); }
void do_briefing(const char*) { trace_startup_step("do_briefing"); }

}  // namespace vrel
