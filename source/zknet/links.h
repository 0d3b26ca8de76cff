// The link logic of a multiplayer flight: the game's set-up from the link,
// the start and per-frame synchronisation, leaving, respawns, and the way
// back to the set-up screens.
#pragma once
#include <cstdint>

#include "source/zknet/net_wire.h"

namespace vrel {

struct InputEvent;

// The set-up selections a linked partner replays.
enum MenuSelectionCode : int32_t {
  MENU_SELECTION_GAME_MODE = 1,
  MENU_SELECTION_WEATHER_FIRST = 2,  // 2 to 5: the four weathers
  MENU_SELECTION_WEATHER_LAST = 5,
  MENU_SELECTION_DAY_ONLY = 6,
  MENU_SELECTION_DAY_AND_NIGHT = 7,
  MENU_SELECTION_NO_CRASHING = 8,
  MENU_SELECTION_CRASHING = 9,
  MENU_SELECTION_BLUE_LEADER = 10,
  MENU_SELECTION_RED_LEADER = 11,
  MENU_SELECTION_REPEATABLE = 12,
  MENU_SELECTION_VURAV = 13,
  MENU_SELECTION_AFGHAN = 15,
  MENU_SELECTION_LOAD_MISSION = 16,
  MENU_SELECTION_MISSION_LINE = 17,
  MENU_SELECTION_TAKE_OFF = 18,
  MENU_SELECTION_NETWORK_OFF = 19,
};

// The set-up menus' mirroring and the respawns, kept for the program.
struct LinkState {
  int32_t last_pressed_button = 0;
  int32_t last_ev_x = -1;
  int32_t modem_carrier_status = 1;
  int32_t last_start_position = 0;
  char two_player_message[64] = {};  // the message box's current line
};
extern LinkState link_state;
// Which quick-message set this machine shows (100 none).
extern int32_t two_player_message_type;

// What the two-player screen chose (its own variables), for the set-up.
struct TwoPlayerSetup {
  int32_t player_game_mode = 0;  // GameMode
  int32_t position = 0;          // 0 player 1, 1 player 2
  int32_t weather = 0;           // 0 to 3
  int32_t start_time = 0;        // 0 day only, 1 day and night
  int32_t difficulty = 0;        // 0 no crashing, 1 crashing
  int32_t connection_type = 1;   // 1 cable, 2 modem
  char player_name[16] = {};
};
extern TwoPlayerSetup two_player_setup;
// This machine's two-player choices as message 39 carries them.
TwoPlayerOptions current_two_player_options();
// The partner's: its options, position mirrored, and its Start Game press.
void take_two_player_options(const TwoPlayerOptions& options);
// A set-up selection 1 to 11 replayed on the two-player screen's choices.
void replay_two_player_selection(int32_t code, int32_t x);
// Adds the line to the two-player message box unless it shows it already.
void add_two_player_message_once(const char* text);
// The network lobby's refreshes.
void update_network_logins();
void update_preferences_buttons();

// Mirrors one set-up selection to a linked partner; a replayed one (the
// event's y is -1) is never sent back.
void general_send_menu_selection(int32_t code, const InputEvent* event);
void serial_send_menu_selection(int32_t code, const InputEvent* event);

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
// A peer killed this machine's helicopter.
void general_user_killed();
void general_send_ground_object_killed();
void enable_player_menu_buttons();
void initialise_server_data();
void initialise_multi_player_data();
void notify_network_channel(int32_t channel, int32_t value);

}  // namespace vrel
