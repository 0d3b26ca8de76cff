#include "source/menus/preferences_screen.h"

#include "library/config/preferences.h"
#include "library/system/input.h"
#include "library/system/threads.h"
#include "source/game_thread.h"
#include "source/menus/front_end.h"
#include "source/menus/game_flow.h"
#include "source/menus/missions.h"
#include "source/startup_options.h"

namespace vrel {

int32_t first_run_flight_pending = 0;

// The controls come with the screen's pages; the settings are loaded already.
void update_preferences_screen() {}

void notify_preferences_exit(UiObject* button, InputEvent* event) {
  if (get_quick_start_game_runs() != 0) {
    first_run_flight_pending = 0;
    notify_exit_button(button, event);
    return;
  }
  if (!event || event->type != EVENT_ACTION) return;
  set_game_flow(GAME_FLOW_QUICK_START);
  quick_start_flags_required = QUICK_START_INVULNERABLE;
  forbid();
  load_quick_start_mission();
  update_quick_start_game_runs();
  save_preferences_file();
  take_off_from_mission();
  permit();
  first_run_flight_pending = 1;
  // The main screen below has its GoTo button once the flight is over.
  set_options_buttons_displayable(1);
  yield();
}

}  // namespace vrel
