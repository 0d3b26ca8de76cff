// The two-player connection screen and its modem engine: what a flight
// returns to after a linked game.
#pragma once

namespace vrel {

struct UiObject;

extern UiObject* modem_screen;
extern UiObject* start_game_button;

void init_post_game_sequence();
void initialise_modem_message_box();
void do_preamble();

}  // namespace vrel
