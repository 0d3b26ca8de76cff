// The link logic of a multiplayer flight: the game's set-up from the link,
// the start and per-frame synchronisation, leaving, and the way back to the
// set-up screens.
#pragma once
#include <cstdint>

namespace vrel {

struct InputEvent;

// The set-up selections a linked partner replays.
enum MenuSelectionCode : int32_t {
  MENU_SELECTION_VURAV = 13,
  MENU_SELECTION_AFGHAN = 15,
  MENU_SELECTION_LOAD_MISSION = 16,
  MENU_SELECTION_MISSION_LINE = 17,
  MENU_SELECTION_TAKE_OFF = 18,
};
// Mirrors one set-up selection to a linked partner; a replayed one (the
// event's z is -1) is never sent back.
void general_send_menu_selection(int32_t code, const InputEvent* event);

void general_initialise_connection();
void general_send_init_sync();
// The frame's send by connection mode; before the simulation steps.
void general_send_game_sync();
// The 3D engine's per-frame hook: the partner's or the server's data.
void general_wait_sync();
void general_send_user_left_game();
void send_server_left_game();
void send_client_left_game();
// Server only: dead reckoning of the clients.
void maintain_multi_player_list();
void general_restart_user_drone();
// Tells the other players that this machine's helicopter went down.
void general_notify_users_that_player_killed();
void enable_player_menu_buttons();
void initialise_server_data();
void initialise_multi_player_data();
void notify_network_channel(int32_t channel, int32_t value);

}  // namespace vrel
