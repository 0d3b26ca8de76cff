// The two-player connection screen: cable, modem or network, the port and
// its speed, the modem's controls and phone book, the chat line, the
// options of the coming game and "Start Game". The modem engine and the
// hand-shake behind it run on their own thread; this screen shows what they
// report (refresh_modem_screen).
//
// A press the partner made reaches the handlers with an event whose y is -1:
// it is never sent back, and only the game options and "Start Game" take it.
#pragma once
#include <cstdint>

#include "source/menus/modem_control.h"

namespace vrel {

struct UiObject;
struct InputEvent;

extern UiObject* modem_screen;
extern UiObject* start_game_button;

constexpr int32_t NETWORK_CHANNELS = 10;

// The screen's own settings, kept for the program; the port and modem
// settings are the engine's (modem.settings), the game's options the
// link set-up's (two_player_setup).
struct ModemScreenState {
  int32_t us_robotics = 0;             // 1: the six-rate baud layout
  int32_t two_player_modem_mode = 0;   // 0 none, 1 auto answer, 2 manual answer, 3 dial
  int32_t network_channel_number = 1;  // 1 to 10
  int32_t active_phone_book_number = 0;
  char copy_of_phone_number_name_string[64] = {};
  char temp_my_current_zknet_name[32] = {};
};
extern ModemScreenState modem_screen_state;

void initialise_modem_preferences_screen();
void modem_page_display_preamble(UiObject* screen, InputEvent* event);
void do_preamble();

// The screen brought up to what the engine reports: the message lines,
// the start button, the modem buttons, the chat label, frozen options.
void refresh_modem_screen();
// A shared option the partner chose (a menu selection 1 to 9), pressed here
// as the partner's: false while the screen is not built.
bool press_partner_option(int32_t code, int32_t x);
void update_player_menu_buttons();
void freeze_port_control_buttons();
void freeze_player_menu_buttons();
void enable_transmission_type();
void reset_modem_or_start_game_status(int32_t flag);

// The controls, by what they are told.
void notify_two_player_connection_type(UiObject* button, InputEvent* event);
void notify_two_player_com_port_number(UiObject* button, InputEvent* event);
void notify_two_player_com_port_interrupt(UiObject* button, InputEvent* event);
void notify_two_player_com_port_baud_rate(UiObject* button, InputEvent* event);
void notify_modem_type(UiObject* button, InputEvent* event);
void notify_modem_selection(UiObject* button, InputEvent* event);
void notify_two_player_phone_number_entry(UiObject* button, InputEvent* event);
void notify_two_player_phone_number_entry_text(UiObject* field, InputEvent* event);
void notify_two_player_phone_type(UiObject* button, InputEvent* event);
void notify_two_player_modem_answer_mode(UiObject* button, InputEvent* event);
void notify_two_player_modem_command_entry(UiObject* button, InputEvent* event);
void notify_two_player_modem_command_entry_text(UiObject* field, InputEvent* event);
void notify_two_player_modem_dial_number(UiObject* button, InputEvent* event);
void notify_two_player_modem_hangup(UiObject* button, InputEvent* event);
void notify_two_player_phone_book_set(UiObject* button, InputEvent* event);
void notify_two_player_phone_book_access(UiObject* button, InputEvent* event);
void notify_two_player_phone_book_name_entry_text(UiObject* field, InputEvent* event);
void notify_two_player_game_mode(UiObject* button, InputEvent* event);
void notify_two_player_position(UiObject* button, InputEvent* event);
void notify_two_player_weather(UiObject* button, InputEvent* event);
void notify_two_player_start_time(UiObject* button, InputEvent* event);
void notify_two_player_difficulty(UiObject* button, InputEvent* event);
void notify_two_player_start_mission(UiObject* button, InputEvent* event);
void notify_network_channel(UiObject* button, InputEvent* event);
void notify_modem_exit_button(UiObject* button, InputEvent* event);

// The screen's controls by name, for the tests and the hand-shake's presses.
struct ModemScreenControls {
  UiObject *graphic1, *graphic2, *graphic3;
  UiObject *connect_type_box, *direct, *modem, *network;
  UiObject *com_port_box, *com_port[4];
  UiObject *port_interrupt_box, *port_irq[6];
  UiObject *baud_rate_box, *baud_rate[8];
  UiObject *modem_type_box, *modem_type_button, *modem_type_list, *modem_types[10];
  UiObject *phone_number_box, *phone_number_button, *phone_number_text;
  UiObject *dial_type_box, *tone, *pulse;
  UiObject *answer_box, *auto_answer, *manual_answer;
  UiObject *command_box, *command_label, *command_button, *command_text;
  UiObject *dial_box, *dial, *hangup;
  UiObject *phone_book_box, *phone_book_set, *phone_book[6], *phone_book_name_text;
  UiObject *message_box, *message_lines[14];
  UiObject *game_mode_box, *game_mode_button;
  UiObject *position_box, *player_1, *player_2;
  UiObject *weather_box, *weather[4];
  UiObject *start_time_box, *day, *night;
  UiObject *difficulty_box, *no_crashing, *crashing;
  UiObject *start_game_box;
  UiObject *channel_box, *channels[NETWORK_CHANNELS];
  UiObject *exit;
};
extern ModemScreenControls modem_controls;

}  // namespace vrel
