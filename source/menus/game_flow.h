// The game flow: which road through the front end the player took, and the
// handlers of the buttons along it.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;
struct InputEvent;

enum GameFlow : int32_t {
  GAME_FLOW_NONE = 0,
  GAME_FLOW_QUICK_START = 1,
  GAME_FLOW_TRAINING = 2,
  GAME_FLOW_SINGLE_MISSIONS = 3,
  GAME_FLOW_CAMPAIGN = 4,
  GAME_FLOW_NETWORK_DEATHMATCH = 5,
  GAME_FLOW_CAPTURE_THE_FLAG = 6,
  GAME_FLOW_VERSUS_ZARNOK = 8,
};

extern int32_t game_flow;
int32_t get_game_flow();
void set_game_flow(int32_t flow);

// Consulted by every Exit button: a zero result keeps the screen.
using SpecialExitRoutine = int32_t (*)();
extern SpecialExitRoutine special_exit_button;
void set_special_exit_button(SpecialExitRoutine routine);

// Every Exit button made by create_exit_button: pops the screen unless the
// special exit routine says no.
void notify_exit_button(UiObject* object, InputEvent* event);

// Main screen.
void notify_main_screen(UiObject* screen, InputEvent* event);
int32_t check_main_exit();
void notify_quick_start_button(UiObject* button, InputEvent* event);
void notify_flight_button(UiObject* button, InputEvent* event);
void notify_preferences_button(UiObject* button, InputEvent* event);
void notify_select_log_button(UiObject* button, InputEvent* event);
// Quick-start options.
void notify_quick_start_arcade_button(UiObject* button, InputEvent* event);
void notify_quick_start_invin_button(UiObject* button, InputEvent* event);
void notify_quick_start_topten_button(UiObject* button, InputEvent* event);
// Flight screen; the two-player and network buttons open the link screens.
void notify_flight_screen(UiObject* screen, InputEvent* event);
void notify_training_button(UiObject* button, InputEvent* event);
void notify_single_button(UiObject* button, InputEvent* event);
void notify_campaign_button(UiObject* button, InputEvent* event);
void notify_flight_2_player_button(UiObject* button, InputEvent* event);
void notify_flight_network_button(UiObject* button, InputEvent* event);
// World screen.
void notify_map_vurav_button(UiObject* button, InputEvent* event);
void notify_map_afghan_button(UiObject* button, InputEvent* event);
// Situation screen.
void notify_situation_ok_button(UiObject* button, InputEvent* event);
void notify_situation_scrollbar(UiObject* bar, InputEvent* event);
void notify_situation_exit_button(UiObject* button, InputEvent* event);
// Exit screen.
void notify_quit_game_button(UiObject* button, InputEvent* event);
void notify_cancel_quit_game(UiObject* button, InputEvent* event);
// Mission select's training toggles: their on state.
void notify_training_infinite_weapons(UiObject* button, InputEvent* event);
void notify_training_no_crashes(UiObject* button, InputEvent* event);

// The mission lists of each road, shown on the mission select screen (the
// campaign's road is in campaign.h).
void do_training_missions();
void do_single_missions();
void do_vrel_v_zarnok_missions();
// The quick start's flight in the chosen theatre.
void start_quick_start_flight();
// Starts the "Game Thread" on the loaded mission, from its player's route.
uint32_t take_off_from_mission();

}  // namespace vrel
