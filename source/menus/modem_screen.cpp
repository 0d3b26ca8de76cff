#include "source/menus/modem_screen.h"

#include "library/install/install_lib.h"

namespace vrel {

UiObject* modem_screen = nullptr;
UiObject* start_game_button = nullptr;

// The screens come with the multiplayer set-up.
void init_post_game_sequence() { trace_startup_step("init_post_game_sequence"); }
void initialise_modem_message_box() { trace_startup_step("initialise_modem_message_box"); }
void do_preamble() { trace_startup_step("do_preamble"); }

}  // namespace vrel
