#include "source/menus/modem_screen.h"

#include "library/install/install_lib.h"

namespace vrel {

UiObject* modem_screen = nullptr;
UiObject* start_game_button = nullptr;

// The screens come with the multiplayer set-up.
void do_preamble() { trace_startup_step("do_preamble"); }

}  // namespace vrel
