// The reliable serial link: whether it is up and its per-byte time-outs.
#pragma once
#include <cstdint>

namespace vrel {

// 1 while the two-player cable or modem link is established.
extern uint8_t serial_link_connected;

constexpr int32_t GAME_LINK_TIMEOUT = 200;    // clock ticks per byte in a flight
constexpr int32_t MENU_LINK_TIMEOUT = 2000;   // and in the set-up screens
extern int32_t serial_link_timeout;

void set_game_timeouts();
void set_menu_timeouts();

}  // namespace vrel
