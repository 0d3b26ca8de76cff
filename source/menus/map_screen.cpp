#include "source/menus/map_screen.h"

#include "library/config/preferences.h"
#include "library/install/install_lib.h"
#include "library/graphics/mouse.h"
#include "library/system/threads.h"
#include "library/ui/ui_repaint.h"

namespace vrel {

UiObject* map_screen = nullptr;
UiObject* map_exit_button = nullptr;

namespace {
constexpr int32_t IDLE_WAIT_TICKS = 50;
}  // namespace

void show_map_screen() {
  fade_out();
  push_screen_dark(map_screen);
  has_been_idle = 0;
  while (!has_been_idle) sleep(IDLE_WAIT_TICKS);
  set_display_screen_active();
  yield();
  fade_in();
  set_mouse_pointer(mp_arrow);
}

void redraw_map_waypoint() { trace_startup_step("redraw_map_waypoint"); }

// The layer itself comes with the map's drawing; the key is kept already.
void set_map_sides(int32_t on) { set_preferences_int("Key Sides", on ? 1 : 0); }

// The view comes with the planning map's pages.
void set_map_to_fit() { trace_startup_step("set_map_to_fit"); }

}  // namespace vrel
