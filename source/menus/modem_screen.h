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
void do_multi_player_debrief();
// Shows (non-zero) or hides the network lobby's buttons.
void set_network_buttons(int on);

}  // namespace vrel
