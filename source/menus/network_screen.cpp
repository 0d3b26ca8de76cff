/*
 * Runs the lobby in which the players of a network game see each other, set the options and take
 * off, and also holds the take-off and debrief steps that serial and modem games share. The flight
 * network button opens the connection, resets the shared player tables and pushes the lobby; a
 * background thread looks for players while network_active is set, until the exit button clears
 * it. A radio press writes its option, and update_preferences_buttons goes the other way, from the
 * options to the radios, game_mode and game flow. Taking off branches on game_mode: some games fly
 * at once, the co-operative ones go through the planning screens first. The debrief branches on
 * the same value, so game_mode has to survive the flight.
 */
#include "source/menus/network_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "library/3dvisual/effects_support.h"
#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/network/net.h"
#include "library/system/input.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/drone/player_drone.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/game_thread.h"
#include "source/menus/debrief.h"
#include "source/menus/flight_record.h"
#include "source/menus/front_end.h"
#include "source/menus/game_flow.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/menu_screens.h"
#include "source/menus/mission_select.h"
#include "source/menus/missions.h"
#include "source/menus/modem_control.h"
#include "source/menus/modem_screen.h"
#include "source/zknet/links.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/serial_link.h"

namespace vrel {

NetworkLobby network_lobby;

namespace {

// Row n of the login list starts at y = 24 + 27 * n, so row 2 is at 78. The pitch equals the
// height of the row's picture, which makes the rows touch without overlapping.
constexpr int32_t FIRST_SLOT_Y = 24, SLOT_PITCH = 27;
// Return is matched as 10, the line feed, and not as 13.
constexpr int32_t CHAR_BACKSPACE = 8, CHAR_RETURN = 10, CHAR_ESCAPE = 27;
// The teams of net_game.flag_shown.
constexpr int32_t FLAG_TEAM_NONE = 0, FLAG_TEAM_RED = 1, FLAG_TEAM_BLUE = 2;

// No control of the lobby is one a partner presses: a replayed press (y of
// -1) is refused.
bool local_press(const InputEvent* event) { return event && event->y != -1; }
// A null event gives false, so a handler that has passed this test may read the event freely.
bool local_action(const InputEvent* event) { return local_press(event) && event->type == EVENT_ACTION; }

// A control that is null is skipped, which lets the routines below run over slots and screens that
// have not been built.
void show(UiObject* object, int32_t on) {
  if (object) set_object_displayable(object, on);
}

void set_text(UiObject* object, const char* text) {
  if (object) set_object_text(object, text);
}

// The far corner is inclusive, hence the minus 1: x 26 with a width of 288 ends at 313. The
// picture is created hidden and waits for fill_login_slot to show it.
UiObject* create_slot_picture(int32_t x, int32_t y, int32_t width, int32_t height, const char* picture,
                              int32_t foreground = 0) {
  return create_object(UI_PICTURE, network_screen, "network graphic", TAG_POSITION, x, y, x + width - 1,
                       y + height - 1, TAG_PICTURE_FILE, picture, TAG_DISPLAYABLE, 0, TAG_FOREGROUND,
                       foreground, TAG_INTERACTION, 0, 0);
}

UiObject* create_slot_text(const char* name, int32_t x, int32_t y, int32_t width) {
  return create_object(UI_TEXT, network_screen, name, TAG_MOVE, x, y, TAG_SIZE, width, 15, TAG_FONT,
                       &menu_11x15, TAG_TEXT, "", TAG_INTERACTION, 0, 0);
}

// Both flags stand on the same spot at x 261. That works because flag_shown holds a single team
// for a player, so fill_login_slot shows one of them at most.
void create_login_slot(LoginSlot& s, int32_t row) {
  const int32_t y = FIRST_SLOT_Y + SLOT_PITCH * row;
  s.login_slot_graphic = create_slot_picture(26, y, 288, 27, "menuscrn\\russian.bbm");
  s.login_slot_server = create_slot_picture(36, y + 6, 16, 15, "menuscrn\\server.bbm");
  s.login_slot_aircraft = create_slot_text("aircraft text", 63, y + 6, 50);
  s.login_slot_text = create_slot_text("Names of logged-in players", 115, y + 6, 93);
  s.login_slot_score = create_slot_text("network scores", 210, y + 6, 38);
  s.login_slot_taken_off = create_slot_picture(249, y + 6, 11, 13, "menuscrn\\takenoff.bbm");
  s.login_slot_red_flag = create_slot_picture(261, y + 6, 13, 13, "menuscrn\\redflag.bbm", 1);
  s.login_slot_blue_flag = create_slot_picture(261, y + 6, 13, 13, "menuscrn\\blueflag.bbm", 1);
}

// The pictures are hidden but the texts are blanked: fill_login_slot writes the texts without
// showing them, so a hidden text would stay missing when the row is used again.
void empty_login_slot(const LoginSlot& s) {
  show(s.login_slot_graphic, 0);
  show(s.login_slot_server, 0);
  show(s.login_slot_taken_off, 0);
  show(s.login_slot_red_flag, 0);
  show(s.login_slot_blue_flag, 0);
  set_text(s.login_slot_aircraft, "");
  set_text(s.login_slot_text, "");
  set_text(s.login_slot_score, "");
}

// One row of the options: a titled area with two radios. title_y serves the radios as well as the
// title, and the area's height is not kept here but added when the row is built.
struct OptionPair {
  const char* area;
  const char* title;
  int32_t x1, y1, x2, title_y;
  int32_t first_x1, second_x1, width;  // the radios, relative to the area
  const char* first;
  const char* second;
  UiNotifyRoutine callback;
};
// The game types' names are wider than the other radios: their row reaches
// further left so that both read whole in the menu font.
const OptionPair OPTION_PAIRS[LOBBY_OPTION_RADIOS / 2] = {
    {"weapons area", "Weapons", 350, 235, 620, 3, 137, 204, 65, "Infinite", "Limited", notify_weapons_button},
    {"fuel area", "Fuel", 350, 265, 620, 4, 137, 204, 65, "Infinite", "Limited", notify_fuel_button},
    {"collision area", "Collisions", 350, 297, 620, 3, 137, 204, 65, "Off", "On", notify_collision_button},
    {"Game type", "Game Type", 326, 329, 620, 3, 96, 195, 98, "Deathmatch", "Capture Flag",
     notify_game_type_button},
};

// An option is 1 while the radio that stands for its 1 is on; the pair's
// other radio (its neighbour) stands for 0.
int32_t radio_on(int32_t radio) {
  // A radio that is not built reads as 0.
  UiObject* r = network_lobby.option_radios[radio];
  return r && get_object_on(r) ? 1 : 0;
}

// The neighbour is found by flipping the lowest bit: 4 gives 5 and 5 gives 4. So either radio of a
// pair may be the one that stands for 1, as long as pairs start at even indexes. Both are written,
// which keeps them opposite.
void set_pair(int32_t one, int32_t value) {
  if (UiObject* r = network_lobby.option_radios[one]) set_object_on(r, value ? 1 : 0);
  if (UiObject* r = network_lobby.option_radios[one ^ 1]) set_object_on(r, value ? 0 : 1);
}

// An option changed by its radio: kept, written, told to the others.
void take_option(const InputEvent* event, int32_t one, int32_t& option, const char* key) {
  // Both radios of a pair share one callback. The value is therefore read from the radio that
  // stands for 1, whichever was pressed, and this relies on the radios having switched before the
  // callback runs.
  if (!local_action(event)) return;
  option = radio_on(one);
  set_preferences_int(key, option);
  if (network_active) send_my_preferences_are();
}

// The returned text is the caller's own buffer. An object without a header gives an empty string.
const char* helicopter_short_name(int32_t object, char (&name)[17]) {
  name[0] = 0;
  if (const Object3dHeader* header = find_3d_object_header(object)) {
    // The header's name may fill its array with no closing zero, so its length is bounded by the
    // array and the zero is added here. The 17 bytes must stay at least one more than short_name
    // holds.
    std::memcpy(name, header->short_name, strnlen(header->short_name, sizeof header->short_name));
    name[strnlen(header->short_name, sizeof header->short_name)] = 0;
  }
  return name;
}

// One score other than 0, for whichever player, turns the last column of the whole list from
// "Ready." and "In Flight" into numbers.
bool any_kill_scored() {
  for (int32_t score : multi_player_kill_record)
    if (score != 0) return true;
  return false;
}

// Ties connection c to a row in both directions: the player's entry remembers the row, and the
// row's controls are filled from the entry. The caller must pass a row below LOGIN_SLOTS.
void fill_login_slot(int32_t row, int32_t c, const char* picture) {
  PlayerListEntry& player = multi_player_list[c];
  player.login_slot = static_cast<int8_t>(row);
  const LoginSlot& s = network_lobby.login_slots[row];
  if (s.login_slot_graphic) {
    set_attr(s.login_slot_graphic, TAG_PICTURE_FILE, picture, 0);
    show(s.login_slot_graphic, 1);
  }
  char name[17];
  set_text(s.login_slot_aircraft, helicopter_short_name(player.helicopter_object, name));
  // The connection's own name goes first; the name in the player list stands in until the
  // connection has one.
  set_text(s.login_slot_text, does_connection_have_name(c) ? get_connection_name(c) : player.name);
  char score[16] = "";
  const bool in_flight = (player.status & PLAYER_SYNCHRONISED) != 0;
  // Scores go before "Ready.", and "Ready." before "In Flight". Without scores, a player with both
  // marks reads "Ready." at this drawing and "In Flight" at the next, because drawing uses the
  // ready mark up. While scores show, the mark is left alone.
  if (any_kill_scored()) {
    std::snprintf(score, sizeof score, "%d", multi_player_kill_record[c]);
  } else if (player.status & PLAYER_READY) {
    std::snprintf(score, sizeof score, "Ready.");
    // Each ready mark shows once.
    player.status = static_cast<uint8_t>(player.status & ~PLAYER_READY);
  } else if (in_flight) {
    std::snprintf(score, sizeof score, "In Flight");
  }
  set_text(s.login_slot_score, score);
  show(s.login_slot_server, c == server_connection_number ? 1 : 0);
  show(s.login_slot_taken_off, in_flight ? 1 : 0);
  // The flag a capture-the-flag win showed stays with its player until the lobby opens again.
  show(s.login_slot_red_flag, net_game.flag_shown[c] == FLAG_TEAM_RED ? 1 : 0);
  show(s.login_slot_blue_flag, net_game.flag_shown[c] == FLAG_TEAM_BLUE ? 1 : 0);
}

// Must not return: enough_players has no value to give after its default case, and the switches
// that call this have no break behind it.
[[noreturn]] void fatal(const char* report) {
  VREL_FATAL("%s", report);
  std::abort();
}

// The leader chooses map and mission for both; the wingman watches.
void set_shared_planning(bool chooser) {
  // The exit buttons go on both machines, so neither player backs out of the shared planning
  // alone. The remote-control notes are the reverse of the buttons: shown to the one who watches,
  // hidden from the one who chooses.
  const int32_t on = chooser ? 1 : 0;
  show(world_screen_vurav_button, on);
  show(world_screen_afghan_button, on);
  show(mission_selection_load_button, on);
  show(map_takeoff_button, on);
  for (UiObject* exit : {world_exit_button, mission_exit_button, map_exit_button, map_debrief_exit_button})
    show(exit, 0);
  show(map_objects.map_tool_box, 0);
  for (UiObject* note : {world_remote_controlled_box, mission_remote_controlled_box, map_objects.map_remote_controlled_box})
    show(note, 1 - on);
  if (mission_selection_list) set_object_interaction(mission_selection_list, on);
  // The watcher also drops whichever map tool was still in hand, since hiding the tool box does
  // not do that by itself.
  if (!chooser) set_map_tool_none();
}

// Gives the buttons back whichever side this machine was on, so the debrief can call it without
// knowing the rank. The tool box stays hidden.
void restore_local_planning() {
  show(world_screen_vurav_button, 1);
  show(world_screen_afghan_button, 1);
  show(world_exit_button, 1);
  show(mission_selection_load_button, 1);
  show(mission_exit_button, 1);
  show(map_takeoff_button, 1);
  show(map_exit_button, 1);
  if (mission_selection_list) set_object_interaction(mission_selection_list, 1);
  for (UiObject* note : {world_remote_controlled_box, mission_remote_controlled_box, map_objects.map_remote_controlled_box})
    show(note, 0);
  show(map_objects.map_tool_box, 0);
}

// The reset comes before the two filters, so that a choice left from an earlier game does not
// narrow the list further. The screen is updated once both have run.
void show_filtered_missions(int32_t map, void (*filter)()) {
  reset_mission_filter();
  filter_missions_on_warzone(map);
  filter();
  update_mission_select_screen();
  // Both machines show the list's first mission as they get there: nothing
  // to mirror (and the hand-shake's own thread, which sends mirrors, may be
  // the one taking off).
  show_mission_select_info(0);
}

// The player counts a take-off needs: false stops it.
bool enough_players() {
  switch (connection_mode) {
    case CONNECTION_NONE:
      return false;
    case CONNECTION_SERIAL:
    case CONNECTION_MODEM:
      return true;
    case CONNECTION_NETWORK: {
      check_network();
      net_game.number_of_players = count_nodes();
      // This machine is not in the count, which is why the upper limit is MAX_CONNECTIONS - 1. A
      // deathmatch or flag game takes 1 up to that many others; the remaining modes need exactly
      // 1, and 0 or 2 get a message instead.
      const int32_t others = net_game.number_of_players;
      if (game_mode == GAME_MODE_DEATHMATCH || game_mode == GAME_MODE_CAPTURE_THE_FLAG)
        return others >= 1 && others <= MAX_CONNECTIONS - 1;
      if (others == 1) return true;
      add_modem_message_line(others == 0 ? "You must have one other player"
                                         : "Game already running. Select another channel");
      return false;
    }
    default:
      fatal("Unknown connection type");
  }
}

// Flies straight away, with no planning screen between. Flow and map are set first because the
// mission load is handed neither.
void take_off_on_map(int32_t flow) {
  set_game_flow(flow);
  set_map(MAP_KOREA);
  load_multi_player_mission();
  take_off_from_mission();
}

// Leaves by a plain return when the ranks or the number of players are wrong. Nothing has been
// pushed or loaded by then, and the caller can let the player try again.
void run_takeoff() {
  // With the sibling product across the link the co-operative games are its own kind.
  if (modem.second_pc_product_number == ZARNOK_PRODUCT_NUMBER &&
      (two_player_setup.player_game_mode == GAME_MODE_COOPERATIVE ||
       two_player_setup.player_game_mode == GAME_MODE_PILOT_GUNNER)) {
    // The set-up and game_mode change together: the switch below goes by game_mode, while the
    // condition above looks at the set-up.
    two_player_setup.player_game_mode = game_mode = GAME_MODE_ZARNOK_COOPERATIVE;
    set_game_flow(GAME_FLOW_VERSUS_ZARNOK);
  }
  general_initialise_connection();
  // Ranks belong to the two-player games: every player of a deathmatch or a
  // flag game is a leader, and a partner's rank left from an earlier
  // two-player game must not keep the lobby on the ground.
  const bool everyone_leads = game_mode == GAME_MODE_DEATHMATCH || game_mode == GAME_MODE_CAPTURE_THE_FLAG;
  // Combat is held to this as well: two leaders or two wingmen get the message and stay on the
  // ground.
  if (!everyone_leads && rank_mode == remote_user_rank_mode) {
    add_modem_message_line("Must select different ranks");
    return;
  }
  if (!enough_players()) return;
  switch (game_mode) {
    case GAME_MODE_SINGLE:
      fatal("why single in a 2 player game !");
    case GAME_MODE_COMBAT:
    case GAME_MODE_DEATHMATCH:
      take_off_on_map(GAME_FLOW_NETWORK_DEATHMATCH);
      break;
    case GAME_MODE_CAPTURE_THE_FLAG:
      take_off_on_map(GAME_FLOW_CAPTURE_THE_FLAG);
      break;
    case GAME_MODE_COOPERATIVE:
    case GAME_MODE_PILOT_GUNNER:
      // No take-off yet: the players plan first, starting from the world screen. It is pushed
      // last, once the buttons, the map and the mission list fit the new game.
      set_shared_planning(rank_mode == RANK_LEADER);
      set_map(MAP_VURAV);
      set_game_flow(GAME_FLOW_SINGLE_MISSIONS);
      show_filtered_missions(MAP_VURAV, filter_missions_on_single_missions);
      push_screen(world_screen);
      break;
    case GAME_MODE_ZARNOK_COOPERATIVE:
      // The position chosen in the set-up decides the rank here: 0 leads, any other value is the
      // wingman. It has to be settled before set_shared_planning, which shows or hides the buttons
      // by it.
      rank_mode = two_player_setup.position ? RANK_WINGMAN : RANK_LEADER;
      set_shared_planning(rank_mode == RANK_LEADER);
      // This game skips the world screen and opens on the mission list, so the Korean pictures are
      // put in place here.
      set_mission_select_pictures("menuscrn\\korea.lbm", "menuscrn\\korea_p.lbm");
      if (situation_screen) set_attr(situation_screen, TAG_PICTURE_FILE, "menuscrn\\c_korea.lbm", 0);
      set_map(MAP_KOREA);
      set_game_flow(GAME_FLOW_VERSUS_ZARNOK);
      show_filtered_missions(MAP_KOREA, filter_missions_on_vrel_v_zarnok_missions);
      push_screen(mission_select_screen);
      break;
    default:
      fatal("Unknown game mode");
  }
}

// The thread's body, which never returns. The work itself is in network_find_players_pass, so that
// it can also be called without the thread.
void network_find_players() {
  set_priority(FIND_PLAYERS_PRIORITY);
  for (;;) {
    if (!network_active) {
      // With the network off the thread waits on network_active rather than polling. The flag is
      // tested again afterwards, so waking while it is still 0 merely leads to another wait.
      sleep_on(&network_active);
      yield();
      sleep_on(nullptr);
      continue;
    }
    // A flight's players are fixed: nobody is looked for while one runs.
    if (!game_thread_active) network_find_players_pass();
    // The sleep is outside the test on purpose: the threads are cooperative, and a loop that did
    // not sleep during a flight would keep the others from running.
    sleep(FIND_PLAYERS_PERIOD_TICKS);
  }
}

}  // namespace

// The screen is created first, hidden, because the other controls hang from it. The login rows are
// brought up to date at the end, so the list is right before the lobby is first shown.
void initialise_network_preferences_screen() {
  NetworkLobby& l = network_lobby;
  network_screen = create_object(UI_PICTURE, root, "Preferences Screen", TAG_PARENT_AREA, TAG_PICTURE_FILE,
                                 "menuscrn\\network.lbm", TAG_DISPLAYABLE, 0, TAG_NOTIFY_ONLY,
                                 EVENT_DISPLAYABLE_CHANGED, 0);
  create_object(UI_TEXT, network_screen, "player name text", TAG_MOVE, 358, 197, TAG_FONT, &menu_11x15,
                TAG_TEXT, "Name", TAG_AUTO_SIZE, TAG_INTERACTION, 0, 0);
  l.enter_name_button = create_object(UI_BUTTON, network_screen, "Enter name button", TAG_POSITION, 487, 197,
                                      617, 212, TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY,
                                      notify_enter_name_button, 0);
  // The text is a child of the button and listens to keys alone. The button's handler decides when
  // keys reach it, by making it the keyboard_object.
  l.player_name = create_object(UI_TEXT, l.enter_name_button, "player name text", TAG_CLIENT_AREA, TAG_FONT,
                                &menu_11x15, TAG_TEXT, net_game.my_current_zknet_name, TAG_MOVE_RIGHT, 1,
                                TAG_INTERACTION, 0, TAG_NOTIFY_ONLY, EVENT_KEY, TAG_NOTIFY, notify_enter_name, 0);
  for (int32_t pair = 0; pair < LOBBY_OPTION_RADIOS / 2; ++pair) {
    const OptionPair& p = OPTION_PAIRS[pair];
    UiObject* area = create_titled_area(network_screen, p.area, {p.x1, p.y1, p.x2, p.y1 + 21}, p.title, p.title_y);
    // Pair n lands at indexes 2n and 2n + 1, so the fuel radios are 2 and 3. set_pair needs this
    // layout to find a radio's neighbour.
    l.option_radios[2 * pair] = create_small_button(
        area, {UI_RADIO_BUTTON, p.first, p.first_x1, p.title_y, p.first_x1 + p.width - 1, p.title_y + 15, p.callback, 0});
    l.option_radios[2 * pair + 1] = create_small_button(area, {UI_RADIO_BUTTON, p.second, p.second_x1, p.title_y,
                                                               p.second_x1 + p.width - 1, p.title_y + 15, p.callback, 1});
  }
  for (int32_t row = 0; row < LOGIN_SLOTS; ++row) create_login_slot(l.login_slots[row], row);
  l.network_takeoff_button =
      create_object(UI_PUSH_BUTTON, network_screen, "Take-off button", TAG_POSITION, 487, 373, 617, 388,
                    TAG_FONT, &menu_11x15, TAG_TEXT, "Takeoff", TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY,
                    notify_network_takeoff_button, 0);
  l.network_exit_button = create_exit_button(network_screen, "Network exit button", "Exit");
  // Leaving the lobby must also close the network and return to single-player settings, so the
  // button gets a handler of its own.
  set_attr(l.network_exit_button, TAG_NOTIFY, notify_network_exit_button, 0);
  update_network_logins();
  // Outside the cooperative threads (a test building the menus) its passes
  // are called by hand.
  if (get_current_thread_id() == 0) return;
  // Building the screens a second time keeps the thread already running instead of starting
  // another.
  if (!l.network_find_players_thread)
    l.network_find_players_thread = static_cast<int32_t>(create_thread("Network find players", network_find_players));
}

// Drops what has gone silent first and counts afterwards, so a purged connection is not among the
// players. The purge runs only while the lobby or the modem screen is shown; on other screens this
// pass cuts nobody off for being quiet.
void network_find_players_pass() {
  const bool lobby_shown = (network_screen && get_object_displayable(network_screen)) ||
                           (modem_screen && get_object_displayable(modem_screen));
  if (lobby_shown) {
    // Players marked ready have their time renewed just before the purge, so silence does not cost
    // them their place.
    for (int32_t c = 0; c < MAX_CONNECTIONS; ++c)
      if (is_connection_valid(c) && (multi_player_list[c].status & PLAYER_READY)) update_connection_time(c);
    // The order matters: the purge ends connections, and the next call then frees the player
    // entries left without one.
    purge_old_connections(LOBBY_PURGE_TICKS);
    free_players_without_connection();
  }
  if (network_active) {
    broadcast_find_connections();
    net_game.number_of_players = count_nodes();
  }
}

void notify_flight_network_button(UiObject*, InputEvent* event) {
  if (!local_action(event)) return;
  update_preferences_buttons();
  network_active = 1;
  // This overrides the mode that update_preferences_buttons has just derived from the saved
  // options. The lobby opens as a deathmatch, and the take-off button calls that routine again to
  // settle the real type.
  two_player_setup.player_game_mode = game_mode = GAME_MODE_DEATHMATCH;
  control_mode = CONTROL_BOTH;
  rank_mode = RANK_LEADER;
  set_game_flow(GAME_FLOW_NETWORK_DEATHMATCH);
  net_game.number_of_players = 0;
  set_network_buttons(1);
  initialise_multi_player_data();
  NetworkTransport& transport = network_transport();
  // Three cases: no network yet, so one is installed; a network on another socket, which is moved
  // to the lobby's; or one already on the lobby's socket, which is kept as it is.
  if (transport.network == NETWORK_NONE) {
    set_network_channel(0);
    if (install_network()) {
      initialise_multi_player_kill_record();
      initialise_zknet();
      broadcast_find_connections();
    }
  } else if (transport.socket_number != base_socket_number()) {
    // The farewell must go out while the old socket is still open, or the players on that channel
    // would not get it.
    notify_users_that_left_network();
    close_socket(transport.socket_number);
    set_network_channel(0);
    // transport is a reference, so the socket number is read afresh here, after the channel
    // change, and need not be the one just closed.
    open_socket(transport.socket_number);
    broadcast_find_connections();
    net_game.number_of_players = count_nodes();
    network_active = 1;
  }
  for (const LoginSlot& s : network_lobby.login_slots) {
    show(s.login_slot_red_flag, 0);
    show(s.login_slot_blue_flag, 0);
  }
  // Hiding the flags is not enough: update_network_logins below draws them from this table and
  // would bring them back.
  std::fill(std::begin(net_game.flag_shown), std::end(net_game.flag_shown), FLAG_TEAM_NONE);
  if (transport.network == NETWORK_NONE) return;
  // The name as the message layer took it from the preferences.
  set_text(network_lobby.player_name, net_game.my_current_zknet_name);
  set_options_buttons_displayable(0);
  update_network_logins();
  push_screen(network_screen);
}

void notify_network_exit_button(UiObject*, InputEvent* event) {
  if (!local_action(event)) return;
  // The others take this player's row away at once rather than after its silence.
  notify_users_that_left_network();
  game_mode = GAME_MODE_SINGLE;
  connection_mode = CONNECTION_NONE;
  // Clearing this also sends the find-players thread back to its wait.
  network_active = 0;
  serial_link_connected = 0;
  rank_mode = RANK_LEADER;
  client_server = 0;
  server_connection_number = 0;
  control_mode = CONTROL_BOTH;
  initialise_multi_player_data();
  remove_network();
  // The next press of the flight network button tests this value, and NETWORK_NONE is what makes
  // it install the network again.
  network_transport().network = NETWORK_NONE;
  set_options_buttons_displayable(1);
  pop_screen();
}

void notify_enter_name_button(UiObject*, InputEvent* event) {
  if (!local_action(event)) return;
  UiObject* text = network_lobby.player_name;
  // No one wants to add to the placeholder: a name typed over it replaces it.
  const char* shown = text ? get_object_text(text) : nullptr;
  if (event->z && shown && std::strcmp(shown, NO_PLAYER_NAME) == 0) set_object_text(text, "");
  // event->z tells whether the button went on or off. On, the name field takes the keyboard; off,
  // nothing holds it.
  keyboard_object = event->z ? text : nullptr;
  update_keyboard_cursor(keyboard_object);
}

void notify_enter_name(UiObject* text, InputEvent* event) {
  if (!local_press(event) || event->type != EVENT_KEY) return;
  const int32_t character = event->x;
  // Code 0 and codes with the 0x80 bit are ignored: 0x41 goes on, 0xC1 does not.
  if (character == 0 || (character & 0x80)) return;
  std::string name = get_object_text(text) ? get_object_text(text) : "";
  if (character == CHAR_BACKSPACE) {
    if (!name.empty()) name.pop_back();
  } else if (character == CHAR_RETURN) {
    // Return is the one key that finishes the entry: it releases the button, hands the name over
    // and gives up the keyboard. Until then the typed text lives in the field alone.
    if (network_lobby.enter_name_button) set_object_on(network_lobby.enter_name_button, 0);
    set_my_name_is(name.c_str());
    // Before this machine has its number the name is kept all the same, for
    // the finds it sends once it has one.
    if (std::strcmp(net_game.my_current_zknet_name, name.c_str()) != 0) {
      std::snprintf(net_game.my_current_zknet_name, sizeof net_game.my_current_zknet_name, "%s", name.c_str());
      set_preferences_string("Network Name", net_game.my_current_zknet_name);
    }
    keyboard_object = nullptr;
  } else if (character == CHAR_ESCAPE) {
    // Escape empties the field but keeps the keyboard, so a new name can be typed at once. The
    // stored name is untouched.
    name.clear();
  } else if (static_cast<int32_t>(name.size()) < PLAYER_NAME_LENGTH) {
    // Reached only below PLAYER_NAME_LENGTH characters; once the name is full, further ones are
    // dropped and the same text is set again.
    name.push_back(static_cast<char>(character));
  }
  set_object_text(text, name.c_str());
  update_keyboard_cursor(keyboard_object);
}

void notify_weapons_button(UiObject*, InputEvent* event) {
  take_option(event, RADIO_WEAPONS_INFINITE, net_game.current_preferences.unlimited_weapons,
              "Network unlimited_weapons");
}

void notify_fuel_button(UiObject*, InputEvent* event) {
  take_option(event, RADIO_FUEL_INFINITE, net_game.current_preferences.infinite_fuel, "Network infinite_fuel");
}

// Here the second radio, "On", stands for 1; for weapons and fuel it is the first, "Infinite".
void notify_collision_button(UiObject*, InputEvent* event) {
  take_option(event, RADIO_COLLISIONS_ON, net_game.current_preferences.collisions, "Network collisions");
}

// take_option stores the type but does not set game_mode itself; update_preferences_buttons
// derives the mode from it, at the latest when the take-off button is pressed.
void notify_game_type_button(UiObject*, InputEvent* event) {
  take_option(event, RADIO_DEATHMATCH, net_game.current_preferences.game_type, "Network deathmatch");
}

// Besides the radios this overwrites game_mode, the set-up's mode and the game flow, so a caller
// that wants another mode must set it afterwards.
void update_preferences_buttons() {
  const NetworkGameOptions& o = net_game.current_preferences;
  set_pair(RADIO_WEAPONS_INFINITE, o.unlimited_weapons);
  set_pair(RADIO_FUEL_INFINITE, o.infinite_fuel);
  set_pair(RADIO_COLLISIONS_ON, o.collisions);
  // Only 1 means deathmatch; any other stored value plays as capture the flag.
  const bool deathmatch = o.game_type == 1;
  set_pair(RADIO_DEATHMATCH, deathmatch);
  set_game_flow(deathmatch ? GAME_FLOW_NETWORK_DEATHMATCH : GAME_FLOW_CAPTURE_THE_FLAG);
  game_mode = two_player_setup.player_game_mode = deathmatch ? GAME_MODE_DEATHMATCH : GAME_MODE_CAPTURE_THE_FLAG;
}

// With 0 the radios stay visible and keep their state but no longer take presses.
void set_network_buttons(int on) {
  trace_startup_step("set_network_buttons");
  for (UiObject* radio : network_lobby.option_radios)
    if (radio) set_object_interaction(radio, on ? 1 : 0);
}

void update_network_logins() {
  int32_t row = 0;
  struct Pass {
    int32_t helicopter;
    const char* picture;
  };
  // One pass for each helicopter groups the list by product. If connection 0 flies the Zarnok one
  // and 1 and 2 the other, rows 0, 1 and 2 show connections 1, 2 and 0. A player whose helicopter
  // is neither gets no row.
  const Pass passes[] = {{VREL_NET_HELICOPTER, "menuscrn\\russian.bbm"},
                         {ZARNOK_NET_HELICOPTER, "menuscrn\\american.bbm"}};
  for (const Pass& pass : passes)
    for (int32_t c = 0; c < MAX_CONNECTIONS && row < LOGIN_SLOTS; ++c)
      if (multi_player_list[c].helicopter_object == pass.helicopter && is_connection_valid(c))
        fill_login_slot(row++, c, pass.picture);
  // row carries on from the passes above, so just the rows nobody took are emptied.
  for (; row < LOGIN_SLOTS; ++row) empty_login_slot(network_lobby.login_slots[row]);
}

void notify_network_takeoff_button(UiObject*, InputEvent* event) {
  if (!local_action(event)) return;
  // Without a connection number this machine is not yet part of the game, and the press does
  // nothing.
  if (my_connection_number == -1) return;
  // The names are still being exchanged while any differs.
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
    const PlayerListEntry& player = multi_player_list[c];
    // A place is skipped when it has neither a connection nor a listed player. With one of the two
    // it is still compared, so a half-finished arrival holds the take-off back.
    if (!is_connection_valid(c) && player.connection_number < 0) continue;
    if (std::strcmp(get_connection_name(c), player.name) != 0) return;
  }
  // The others are told first. Messages are then received before update_preferences_buttons runs,
  // so that options arriving at the last moment still count for the mode this machine takes off
  // with.
  network_send_start_game_message();
  check_network();
  do_network_receive();
  update_preferences_buttons();
  do_multi_player_takeoff();
}

// already_pressed turns away a second call made while the first is still inside run_takeoff. It is
// cleared when that returns, refused take-offs included, so the player can press again.
void do_multi_player_takeoff() {
  NetworkLobby& l = network_lobby;
  if (l.already_pressed) return;
  l.already_pressed = 1;
  set_options_buttons_displayable(0);
  run_takeoff();
  l.already_pressed = 0;
}

// The local planning buttons come back first, for every mode; the co-operative branch then hides
// one of them again, so the order must stay.
void do_multi_player_debrief() {
  trace_startup_step("do_multi_player_debrief");
  restore_local_planning();
  switch (game_mode) {
    case GAME_MODE_SINGLE:
      fatal("shouldnt be here. SINGLE in multi player!");
    case GAME_MODE_COMBAT: {
      debrief_restore_ground_objects();
      // A combat game has the numbers 0 and 1, so the partner is 1 minus one's own. The range
      // tests below print 0 instead of reading outside the record, for instance when this
      // machine's number is -1.
      const int32_t me = my_connection_number, them = 1 - my_connection_number;
      char line[40];
      std::snprintf(line, sizeof line, "Your score = %d", me >= 0 && me < MAX_CONNECTIONS ? multi_player_kill_record[me] : 0);
      add_modem_message_line(line);
      std::snprintf(line, sizeof line, "Their score = %d",
                    them >= 0 && them < MAX_CONNECTIONS ? multi_player_kill_record[them] : 0);
      add_modem_message_line(line);
      // The button goes back to its resting state, ready to start another game over the same link.
      if (start_game_button) {
        set_object_on(start_game_button, 0);
        set_object_text(start_game_button, "Start Game");
      }
      break;
    }
    case GAME_MODE_DEATHMATCH:
    case GAME_MODE_CAPTURE_THE_FLAG:
      debrief_restore_ground_objects();
      // Both marks are cleared before the list is redrawn, so no row still shows its player as
      // ready or in flight after the game.
      for (PlayerListEntry& player : multi_player_list)
        player.status = static_cast<uint8_t>(player.status & ~(PLAYER_READY | PLAYER_SYNCHRONISED));
      update_network_logins();
      break;
    case GAME_MODE_COOPERATIVE:
    case GAME_MODE_PILOT_GUNNER:
    case GAME_MODE_ZARNOK_COOPERATIVE:
      // restore_local_planning has just shown this button; it is hidden again before the debrief
      // begins.
      show(map_exit_button, 0);
      do_debrief();
      break;
    default:
      fatal("Unknown/Illegal game mode");
  }
  server_connection_number = 0;
}

}  // namespace vrel
