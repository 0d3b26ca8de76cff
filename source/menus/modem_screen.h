// The two-player connection screen and its modem engine: what a flight
// returns to after a linked game.
#pragma once

#include "source/menus/modem_control.h"

namespace vrel {

struct UiObject;

extern UiObject* modem_screen;
extern UiObject* start_game_button;

void do_preamble();
void do_multi_player_debrief();
// Shows (non-zero) or hides the network lobby's buttons.
void set_network_buttons(int on);
// After an agreed hand-shake: the mission choice or the flight (the lobby's).
void do_multi_player_takeoff();

}  // namespace vrel
