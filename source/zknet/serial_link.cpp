#include "source/zknet/serial_link.h"

#include "library/install/install_lib.h"

namespace vrel {

uint8_t serial_link_connected = 0;
int32_t serial_link_timeout = MENU_LINK_TIMEOUT;

void set_game_timeouts() {
  trace_startup_step("set_game_timeouts");
  serial_link_timeout = GAME_LINK_TIMEOUT;
}

void set_menu_timeouts() {
  trace_startup_step("set_menu_timeouts");
  serial_link_timeout = MENU_LINK_TIMEOUT;
}

}  // namespace vrel
