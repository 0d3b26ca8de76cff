// The two-player connection screen and its modem engine: what a flight
// returns to after a linked game.
#pragma once

#include "source/menus/modem_control.h"

namespace vrel {

struct UiObject;

extern UiObject* modem_screen;
extern UiObject* start_game_button;

void do_preamble();

}  // namespace vrel
