// The network lobby: players on one network gather in sixteen login slots,
// choose the game's options and take off together; and the take-off and
// debrief every linked or network game shares.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;
struct InputEvent;

constexpr int32_t LOGIN_SLOTS = 16;
constexpr int32_t LOBBY_OPTION_RADIOS = 8;
constexpr int32_t FIND_PLAYERS_PRIORITY = 10000;
constexpr int32_t FIND_PLAYERS_PERIOD_TICKS = 600;
constexpr int32_t LOBBY_PURGE_TICKS = 4000;

// One row of the lobby's player list.
struct LoginSlot {
  UiObject* login_slot_graphic;
  UiObject* login_slot_server;
  UiObject* login_slot_aircraft;
  UiObject* login_slot_text;
  UiObject* login_slot_score;
  UiObject* login_slot_taken_off;
  UiObject* login_slot_red_flag;
  UiObject* login_slot_blue_flag;
};

// The option radios in their pairs: weapons, fuel, collisions, game type;
// the first of each pair is the option's 1.
enum LobbyRadio : int32_t {
  RADIO_WEAPONS_INFINITE, RADIO_WEAPONS_LIMITED,
  RADIO_FUEL_INFINITE, RADIO_FUEL_LIMITED,
  RADIO_COLLISIONS_OFF, RADIO_COLLISIONS_ON,
  RADIO_DEATHMATCH, RADIO_CAPTURE_FLAG,
};

// The lobby's objects and state, built once and kept for the program.
struct NetworkLobby {
  UiObject* enter_name_button;
  UiObject* player_name;
  UiObject* option_radios[LOBBY_OPTION_RADIOS];
  UiObject* network_takeoff_button;
  UiObject* network_exit_button;
  LoginSlot login_slots[LOGIN_SLOTS];
  int32_t network_find_players_thread;  // the lobby thread was started
  int32_t already_pressed;              // a take-off is in progress
};
extern NetworkLobby network_lobby;

// Builds network_screen and its objects, and starts the lobby thread.
void initialise_network_preferences_screen();

void notify_network_exit_button(UiObject* button, InputEvent* event);
void notify_enter_name_button(UiObject* button, InputEvent* event);
void notify_enter_name(UiObject* text, InputEvent* event);
void notify_weapons_button(UiObject* button, InputEvent* event);
void notify_fuel_button(UiObject* button, InputEvent* event);
void notify_collision_button(UiObject* button, InputEvent* event);
void notify_game_type_button(UiObject* button, InputEvent* event);
void notify_network_takeoff_button(UiObject* button, InputEvent* event);

// The option radios' interaction on (non-zero) or off.
void set_network_buttons(int on);

// One pass of the "Network find players" thread: keeps the ready players
// alive, forgets the silent ones and looks for new ones.
void network_find_players_pass();

// Turns the agreed set-up into a flight, or into the shared planning of map
// and mission; a press during one in progress does nothing.
void do_multi_player_takeoff();
// After every linked or network flight, run by the game thread.
void do_multi_player_debrief();

}  // namespace vrel
