#include "source/menus/modem_screen.h"

#include "library/install/install_lib.h"

namespace vrel {

UiObject* modem_screen = nullptr;
UiObject* start_game_button = nullptr;

// The screens come with the multiplayer set-up.
void do_preamble() { trace_startup_step("do_preamble"); }
void do_multi_player_debrief() { trace_startup_step("do_multi_player_debrief"); }
void set_network_buttons(int) { trace_startup_step("set_network_buttons"); }
void do_multi_player_takeoff() { trace_startup_step("do_multi_player_takeoff"); }

}  // namespace vrel
