/*
 * Sets a flight up from the two-player choices or the single-player settings, then picks for each
 * frame the send and the wait that suit the connection. general_initialise_connection fills the
 * mode globals on which the init sync, game sync and wait functions switch, so it has to run
 * before them. Serial and modem flights exchange packets on the line, peer-to-peer flights
 * exchange messages among the players, and client-server flights go by the server's data. The
 * remaining functions respawn the player's helicopter and mirror set-up selections to the partner,
 * with link_state remembering the last selection and the last start.
 */
#include "source/zknet/links.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/3dvisual/terrain.h"
#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/random.h"
#include "library/network/net.h"
#include "library/system/clock.h"
#include "library/system/input.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/comms_panel.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/player_drone.h"
#include "source/drone/waypoints.h"
#include "source/flight_controls.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/game_thread.h"
#include "source/menus/game_flow.h"
#include "source/menus/menu_screens.h"
#include "source/menus/modem_control.h"
#include "source/menus/modem_screen.h"
#include "source/menus/pilot_log.h"
#include "source/models/arcade_model.h"
#include "source/models/flight_model.h"
#include "source/time_of_day.h"
#include "source/weapons/damage.h"
#include "source/weapons/player_weapons.h"
#include "source/zknet/kill_lists.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/net_server.h"
#include "source/zknet/serial_link.h"
#include "source/zknet/two_player_packets.h"

namespace vrel {

LinkState link_state;
int32_t two_player_message_type = 100;
TwoPlayerSetup two_player_setup;

namespace {

constexpr int32_t NOON_TICKS = 8640000;            // 12:00
constexpr int32_t HALF_PAST_EIGHT_TICKS = 14760000;  // 20:30
constexpr int32_t NO_QUICK_MESSAGES = 100;
constexpr int32_t SERVER_ANSWER_TICKS = 2000;
constexpr int32_t DEATHMATCH_STARTS = 7;
constexpr int32_t FLAG_STARTS = 16;

// Tests the live flag as well as the mode: once serial_link_connected is clear, the per-frame
// calls skip the packet exchange even though connection_mode still says serial or modem.
bool on_serial_link() {
  return serial_link_connected &&
         (connection_mode == CONNECTION_SERIAL || connection_mode == CONNECTION_MODEM);
}

[[noreturn]] void unknown_connection_mode() {
  VREL_FATAL("connection mode unknown");
  // Keeps the noreturn promise if the fatal report comes back to its caller.
  std::abort();
}

void check_connection_mode() {
  if (connection_mode < CONNECTION_NONE || connection_mode > CONNECTION_NETWORK) unknown_connection_mode();
}

// The stored preference counts only inside the allowed range. A missing or out-of-range entry
// leaves the current forces_type in force.
int32_t forces_type_preference() {
  int value = forces_type;
  if (get_preferences_int("Forces Type", &value) && value >= MIN_FORCES_TYPE && value <= MAX_FORCES_TYPE)
    return value;
  return forces_type;
}

void set_single_player() {
  game_mode = GAME_MODE_SINGLE;
  connection_mode = CONNECTION_NONE;
  control_mode = CONTROL_BOTH;
  rank_mode = RANK_LEADER;
  forces_type = forces_type_preference();
  no_crashes = 0;
  // The cheat setting's level; levels it does not name clear all three.
  const int32_t level = global_debug_cheat_flag;
  // Level 4, for example, gives the model cheats and infinite weapons, level 5 adds
  // invulnerability, and level 3 has the weapons and invulnerability without the model cheats.
  model_cheats_enabled = level == 1 || level == 4 || level == 5 || level == 8 ? 1 : 0;
  infinite_weapons = level >= 2 && level <= 5 ? 1 : 0;
  invulnerable = level == 3 || level == 5 ? 1 : 0;
  if (level == 8) {
    pause_cheat = 1;
    auto_pilot_enabled = 0;
  }
  // A quick start only switches cheats on, over what the level above gave. Training replaces
  // no_crashes and infinite_weapons by the state of its buttons, and a button that does not exist
  // counts as off.
  if (game_flow == GAME_FLOW_QUICK_START) {
    if (quick_start_flags_required == QUICK_START_ARCADE || quick_start_flags_required == QUICK_START_INVULNERABLE) {
      infinite_weapons = 1;
      infinite_fuel = 1;
    }
    if (quick_start_flags_required == QUICK_START_INVULNERABLE) invulnerable = 1;
  } else if (game_flow == GAME_FLOW_TRAINING) {
    no_crashes = training_no_crashes_button ? get_object_on(training_no_crashes_button) : 0;
    infinite_weapons = training_infinite_weapons_button ? get_object_on(training_infinite_weapons_button) : 0;
  }
}

// Clears the cheats and the quick messages and sets the connection first, because the mode cases
// below override parts of it. On a network client_server starts as 1; the cooperative and
// pilot-gunner cases put it back to 0 to play peer to peer, while combat, deathmatch and capture
// the flag keep the server.
void set_linked_game() {
  const TwoPlayerSetup& setup = two_player_setup;
  game_mode = setup.player_game_mode;
  infinite_weapons = invulnerable = model_cheats_enabled = 0;
  two_player_message_type = NO_QUICK_MESSAGES;
  if (serial_link_connected) {
    client_server = 0;
    connection_mode = setup.connection_type == CONNECTION_MODEM ? CONNECTION_MODEM : CONNECTION_SERIAL;
  } else {
    connection_mode = CONNECTION_NETWORK;
    client_server = 1;
    // The player at connection 0 serves first; client_server_wait_sync moves on from it when it
    // does not answer in time.
    server_connection_number = 0;
  }
  const int32_t position_rank = setup.position == 0 ? RANK_LEADER : RANK_WINGMAN;
  switch (game_mode) {
    case GAME_MODE_COMBAT:
      forces_type = 9;
      wind_strength = 0;
      control_mode = CONTROL_BOTH;
      game_visual_config.clouds = setup.weather;
      rank_mode = position_rank;
      mission_time_of_day = setup.start_time == 0 ? NOON_TICKS : HALF_PAST_EIGHT_TICKS;
      no_crashes = setup.difficulty == 0 ? 1 : 0;
      break;
    case GAME_MODE_COOPERATIVE:
    case GAME_MODE_ZARNOK_COOPERATIVE:
      client_server = 0;
      control_mode = CONTROL_BOTH;
      forces_type = 9;
      if (game_mode == GAME_MODE_COOPERATIVE) two_player_message_type = 2;
      no_crashes = infinite_fuel = infinite_weapons = 0;
      rank_mode = position_rank;
      break;
    case GAME_MODE_PILOT_GUNNER:
      forces_type = 2;
      client_server = 0;
      control_mode = setup.position == 0 ? CONTROL_PILOT : CONTROL_GUNNER;
      two_player_message_type = setup.position == 0 ? 0 : 1;
      rank_mode = position_rank;
      no_crashes = infinite_fuel = infinite_weapons = 0;
      break;
    case GAME_MODE_DEATHMATCH:
    case GAME_MODE_CAPTURE_THE_FLAG: {
      const NetworkGameOptions& o = net_game.current_preferences;
      forces_type = 9;
      control_mode = CONTROL_BOTH;
      rank_mode = RANK_LEADER;
      wind_strength = 0;
      game_visual_config.clouds = 0;
      mission_time_of_day = NOON_TICKS;
      infinite_fuel = o.infinite_fuel;
      infinite_weapons = o.unlimited_weapons;
      // The option has the opposite sense: collisions of 1 gives no_crashes of 0.
      no_crashes = 1 - o.collisions;
      break;
    }
    default:
      break;
  }
}

// The partner's screen decides on a link; on the network the lobby's
// player at connection 0 speaks for the game.
bool is_link_leader() { return rank_mode == RANK_LEADER; }

bool cooperative_game_mode(int32_t mode) {
  return mode == GAME_MODE_COOPERATIVE || mode == GAME_MODE_ZARNOK_COOPERATIVE;
}

// Both calls empty their lists, so a kill added after this point goes out with the next frame.
void send_frame_kills() {
  send_network_mobile_kills();
  send_network_ground_kills();
}

// The frame's wait in a client-server game. The server sends its data to each connected player and
// returns without waiting; a client polls until new_server_data is set, the network goes down or
// the server's time to answer runs out.
void client_server_wait_sync() {
  if (!network_active) return;
  poll_network_messages();
  if (is_this_machine_server()) {
    for (int32_t c = 0; c < MAX_CONNECTIONS; ++c)
      if (c != my_connection_number && is_connection_valid(c) && multi_player_list[c].connection_number >= 0)
        send_server_data(c);
    return;
  }
  ServerState& s = server_state;
  // Before the server has announced itself ready there is no data to wait for, and the client goes
  // on with the frame.
  if (!s.server_in_game) return;
  const int32_t start = clock();
  // Holds the start time while the wait runs; a wait that ends normally replaces it by the ticks
  // it took.
  s.network_time = start;
  while (!s.new_server_data && network_active) {
    poll_network_messages();
    // The poll may just have brought the data. Leaving here keeps a server that answered at the
    // last moment from being given up below.
    if (s.new_server_data) break;
    run_network_wait_hook();
    if (steps_between(s.time_for_server_to_answer, clock()) > 0) {
      // The next server gets a full 2000 ticks from now. new_server_data has to be set as well,
      // because a client's next general_send_game_sync calls send_client_here only with that flag
      // set; otherwise the new server would not hear from it.
      s.time_for_server_to_answer = clock() + SERVER_ANSWER_TICKS;
      server_connection_number = get_next_server(server_connection_number);
      ++s.failovers;
      // A client that lands on its own number serves from the next frame.
      s.new_server_data = 1;
      return;
    }
  }
  s.network_time = steps_between(start, clock());
}

// The waypoint of the route at that index, or null.
Waypoint* route_waypoint(Drone* drone, int32_t index) {
  Waypoint* w = drone ? drone->first_waypoint : nullptr;
  // Index 0 is the first waypoint; an index past the end of the route runs the pointer to null.
  for (int32_t i = 0; w && i < index; ++i) w = w->next;
  return w;
}

// A null drone or an empty route counts as 0, which general_restart_user_drone takes as no place
// to restart on.
int32_t route_length(const Drone* drone) {
  int32_t length = 0;
  for (const Waypoint* w = drone ? drone->first_waypoint : nullptr; w; w = w->next) ++length;
  return length;
}

// One turn of a wait on the serial line. The yield lets the thread that sends the queued menu
// bytes run; without it the caller could hold up the very byte it waits for.
void wait_for_the_link() {
  yield();
  run_network_wait_hook();
}

// Never the previous start, unless the route has no other.
int32_t pick_start(int32_t choices) {
  // Draws until the start differs from the last one. With one choice each draw modulo 1 is 0, so
  // the loop must not insist on a different index or it would never end. choices must be above 0
  // for the modulo.
  int32_t index;
  do index = get_runtime_random_number() % choices;
  while (index == link_state.last_start_position && choices > 1);
  return index;
}

}  // namespace

// ------------------------------------------------------------ the set-up

void general_initialise_connection() {
  // Either kind of link makes it a linked game. The kill lists are emptied on both paths, so that
  // no kill of an earlier flight is sent or applied in this one.
  if (!serial_link_connected && !network_active) set_single_player();
  else set_linked_game();
  initialise_kills_list();
  trace_startup_step("general_initialise_connection");
}

void general_send_init_sync() {
  trace_startup_step("general_send_init_sync");
  switch (connection_mode) {
    case CONNECTION_NONE:
      return;
    case CONNECTION_SERIAL:
    case CONNECTION_MODEM:
      initialise_network_users();
      // Combat places the player through the respawn code from the start. Unless game_flow asks
      // for a random start, that is the first waypoint of the player's own route.
      if (game_mode == GAME_MODE_COMBAT) general_restart_user_drone();
      return;
    case CONNECTION_NETWORK:
      // Connection numbers stay as they are until the flight is over.
      set_sort_connections(0);
      if (!client_server) network_wait_for_init_sync();
      else if (is_this_machine_server()) server_network_init_sync();
      else client_network_init_sync();
      // Set up only after the wait, when the start messages that arrived have been written into
      // the players' slots.
      initialise_network_users();
      return;
    default:
      unknown_connection_mode();
  }
}

void general_send_game_sync() {
  trace_startup_step("general_send_game_sync");
  if (connection_mode == CONNECTION_NETWORK && client_server) {
    if (is_this_machine_server()) {
      poll_network_messages();
    } else if (server_state.server_in_game && server_state.new_server_data) {
      // A client answers each piece of server data once: the flag is cleared with the answer, and
      // until new data sets it again the client sends no state.
      send_client_here();
      server_state.new_server_data = 0;
    }
    send_frame_kills();
    return;
  }
  switch (connection_mode) {
    case CONNECTION_NONE:
      break;
    case CONNECTION_SERIAL:
    case CONNECTION_MODEM:
      if (on_serial_link()) tx_serial_packet();
      break;
    case CONNECTION_NETWORK:
      if (game_mode == GAME_MODE_PILOT_GUNNER) {
        uint8_t packet[PILOT_GUNNER_PACKET_BYTES];
        build_network_pilot_gunner_packet(packet);
        network_send_pilot_gunner(packet);
        send_frame_kills();
      } else if (cooperative_game_mode(game_mode)) {
        // The kills go ahead of the position, which is the message that the other machine's
        // network_wait_for_sync counts. The two other branches send them after their counted
        // message.
        send_frame_kills();
        network_send_player_position();
      } else {
        network_send_player_position();
        send_frame_kills();
      }
      break;
    default:
      unknown_connection_mode();
  }
  // Peer-to-peer, serial and single-player frames start again from the same seed, so what is drawn
  // does not depend on earlier frames. The client-server path has returned above and keeps its
  // seed.
  random_number_seed = 1;
}

void general_wait_sync() {
  trace_startup_step("general_wait_sync");
  if (connection_mode == CONNECTION_NETWORK && client_server) {
    client_server_wait_sync();
    return;
  }
  switch (connection_mode) {
    case CONNECTION_NONE: return;
    case CONNECTION_SERIAL:
    case CONNECTION_MODEM:
      if (on_serial_link()) rx_serial_packet();
      return;
    case CONNECTION_NETWORK: {
      // A changed counter after the wait means that a new packet came in. Without it, a wait that
      // ran out of time would apply the previous frame's packet a second time.
      const int32_t packets = net_game.pilot_gunner_packets;
      network_wait_for_sync();
      if (game_mode == GAME_MODE_PILOT_GUNNER && net_game.pilot_gunner_packets != packets) {
        apply_network_pilot_gunner_packet(net_game.received_pilot_gunner);
      }
      return;
    }
    default: unknown_connection_mode();
  }
}

// ------------------------------------------------------------ leaving and deaths

void general_send_user_left_game() {
  trace_startup_step("general_send_user_left_game");
  check_connection_mode();
  if (connection_mode == CONNECTION_NETWORK) network_send_user_left_game();
}

void general_notify_users_that_player_killed() {
  trace_startup_step("general_notify_users_that_player_killed");
  check_connection_mode();
  if (connection_mode != CONNECTION_NETWORK) return;
  // A collision names the drone that was hit, and the three other crashes send the plain crash
  // message. Other die flags, DIE_SHOT_DOWN among them, send nothing from here, nor does a crash
  // without a collided drone.
  if (die_flag == DIE_CRASHED) {
    if (collided_drone)
      network_send_player_crashed_into_you(collided_drone->number,
                                           collided_drone->task ? collided_drone->task->number : 0);
  } else if (die_flag == DIE_CRASH_LANDING || die_flag == DIE_OVER_SPEED || die_flag == DIE_DITCHED) {
    network_send_player_crashed();
  }
}

void general_user_killed() {
  if (user_drone && user_drone->killed) return;
  set_die_flag(DIE_SHOT_DOWN);
  // Outside the remote players' modes the drone is marked killed at once, so that a repeated
  // report stops at the check above.
  if (user_drone && !is_remote_players_mode(game_mode)) user_drone->killed = 1;
}

void general_send_ground_object_killed() {
  if (connection_mode == CONNECTION_NETWORK) network_send_ground_object_killed();
}

void general_restart_user_drone() {
  trace_startup_step("general_restart_user_drone");
  // The route is the player's own, except in capture the flag, where it belongs to the third
  // task's drone. A deathmatch draws among up to 7 of its waypoints and capture the flag among up
  // to 16; other flows take the first.
  Drone* route_owner = user_drone;
  int32_t choices = 1;
  if (game_flow == GAME_FLOW_NETWORK_DEATHMATCH) {
    choices = DEATHMATCH_STARTS;
  } else if (game_flow == GAME_FLOW_CAPTURE_THE_FLAG) {
    const Task* third = get_first_task();
    // Two steps on from the first task. With fewer than three tasks the owner becomes null, the
    // route length 0, and the helicopter is not moved.
    for (int32_t i = 0; i < 2 && third; ++i) third = get_next_task(third);
    route_owner = third ? get_task_drone(third) : nullptr;
    choices = FLAG_STARTS;
  }
  // A mission whose route is shorter than its starts restarts on those it
  // has; a helicopter with no route at all stays where it is.
  const int32_t length = route_length(route_owner);
  if (!user_drone || length == 0) return;
  // A deathmatch route of 4 waypoints gives min(7, 4) = 4 choices, so the index is 0 to 3 and the
  // waypoint exists.
  const int32_t index = choices > 1 ? pick_start(std::min(choices, length)) : 0;
  Waypoint* start = route_waypoint(route_owner, index);
  if (!start) {
    VREL_FATAL("Sorry, can't restart the user.");
    return;
  }
  link_state.last_start_position = index;
  // The height comes from the terrain below the waypoint, so the helicopter restarts on the ground
  // there.
  const int32_t ground = get_terrain_elevation(start->x, start->y);
  user_drone->viewpoint.x = start->x;
  user_drone->viewpoint.y = start->y;
  user_drone->viewpoint.z = ground;
  construct_vrel_drone(user_drone);
  reposition_model(start->x, start->y, ground);
  // The message takes its position from model_vp, so it has to follow the repositioning of the
  // model.
  network_send_restarting_player();
  initialise_comms_panel();
  reinitialise_vrel_weapons();
  initialise_controls();
  initialise_die_flag();
  if (model_vp) initialise_flight_model();
  vrel_faults = 0;
  user_drone->damage = 0;
  user_drone->damage_at_break_off = 0;
}

// ------------------------------------------------------------ menu mirroring

void general_send_menu_selection(int32_t code, const InputEvent* event) {
  trace_startup_step("general_send_menu_selection");
  if (connection_mode == CONNECTION_NONE || game_mode == GAME_MODE_SINGLE || !event) return;
  const bool link = connection_mode == CONNECTION_SERIAL || connection_mode == CONNECTION_MODEM;
  // On a cable or modem the codes 1 to 11 stop here; take-off, mission and map choices go on.
  if (link && code >= MENU_SELECTION_GAME_MODE && code <= MENU_SELECTION_RED_LEADER) return;
  // These three may rightly come twice in a row. Other codes are sent only when they differ from
  // the last one, and a mission line is compared by its line number in x instead.
  const bool repeatable = code == MENU_SELECTION_GAME_MODE || code == MENU_SELECTION_REPEATABLE ||
                          code == MENU_SELECTION_MISSION_LINE;
  if (code == link_state.last_pressed_button && !repeatable) return;
  if (code == MENU_SELECTION_MISSION_LINE && event->x == link_state.last_ev_x) return;
  // Tested before the two stores below, so that a replayed selection does not count as the last
  // one sent.
  if (event->y == -1) return;
  link_state.last_ev_x = event->x;
  link_state.last_pressed_button = code;
  InputEvent sent = *event;
  sent.y = -1;
  switch (connection_mode) {
    case CONNECTION_SERIAL:
      // On the line only the leader's selections are mirrored; a wingman's stay on its own
      // machine.
      if (is_link_leader()) serial_send_menu_selection(code, &sent);
      break;
    case CONNECTION_MODEM:
      if (is_link_leader()) serial_send_menu_selection(code, &sent);
      // A map, mission or take-off choice with the line gone takes both
      // machines back to the two-player screen.
      if (code >= MENU_SELECTION_VURAV && code <= MENU_SELECTION_NETWORK_OFF) {
        link_state.modem_carrier_status = test_for_and_abort_if_no_modem_data_carrier();
        if (!link_state.modem_carrier_status) leave_set_up_screens();
      }
      break;
    case CONNECTION_NETWORK:
      network_send_menu_selection(code, &sent);
      break;
    default:
      unknown_connection_mode();
  }
}

void serial_send_menu_selection(int32_t code, const InputEvent* event) {
  trace_startup_step("serial_send_menu_selection");
  // One byte carries the whole selection: a mission line travels as MENU_BYTE_FIRST_LINE plus its
  // number, other selections as their code. A null event counts as line -1, and the mask keeps the
  // result within 0 to 255.
  const int32_t byte =
      (code == MENU_SELECTION_MISSION_LINE ? MENU_BYTE_FIRST_LINE + (event ? event->x : -1) : code) & 0xFF;
  const uint32_t place = send_a_menu_byte(byte);
  // The hand-shake's thread sends the queued bytes, one a turn. A selection
  // made elsewhere waits until its byte has gone, so that the partner's
  // screens keep up (and the take-off until the partner is ready to fly);
  // one made inside a turn leaves its byte queued.
  const auto waiting = [] { return serial_link_connected && menu_byte_can_be_awaited() && !end_threading; };
  while (waiting() && !menu_byte_taken(place)) wait_for_the_link();
  if (code != MENU_SELECTION_TAKE_OFF) return;
  while (waiting() && !ready_for_sync_packet()) wait_for_the_link();
}

// ------------------------------------------------------------ the set-up screens' side

TwoPlayerOptions current_two_player_options() {
  const TwoPlayerSetup& s = two_player_setup;
  return {s.player_game_mode, s.position, s.weather, s.start_time, s.difficulty};
}

void take_two_player_options(const TwoPlayerOptions& options) {
  general_initialise_connection();
  TwoPlayerSetup& s = two_player_setup;
  s.player_game_mode = options.game_mode;
  // The two machines hold opposite places: the partner's 0 makes this one 1, and its 1 makes this
  // one 0.
  s.position = 1 - options.position;
  s.weather = options.weather;
  s.start_time = options.start_time;
  s.difficulty = options.difficulty;
  if (s.player_game_mode == GAME_MODE_COMBAT || s.player_game_mode == GAME_MODE_COOPERATIVE) {
    std::snprintf(s.player_name, sizeof s.player_name, "%s", s.position == 0 ? "Player 1" : "Player 2");
    rank_mode = s.position == 0 ? RANK_LEADER : RANK_WINGMAN;
  }
  if (start_game_button) {
    // The fourth field is y, and its -1 marks the press as a replayed one, so that it is not
    // mirrored back to the partner.
    InputEvent press{EVENT_ACTION, 0, 0, -1, 0};
    set_object_on(start_game_button, 1);
    set_attr(start_game_button, TAG_INTERACTION, 0);
    notify(start_game_button, &press);
  }
}

void replay_two_player_selection(int32_t code, int32_t x) {
  // While the options screen can take the press, codes 1 to 9 change the set-up through it.
  // Otherwise the branches below store the choice directly. Codes 10 and 11 are outside that range
  // and are always handled below.
  TwoPlayerSetup& s = two_player_setup;
  // The shared options are the partner's presses on the screen when it is built.
  if (code >= MENU_SELECTION_GAME_MODE && code <= MENU_SELECTION_CRASHING && press_partner_option(code, x)) {
    if (code == MENU_SELECTION_GAME_MODE) general_initialise_connection();
  } else if (code >= MENU_SELECTION_WEATHER_FIRST && code <= MENU_SELECTION_WEATHER_LAST) {
    // Code 2 is weather 0 and code 5 weather 3, so code 4 stores 2.
    s.weather = code - MENU_SELECTION_WEATHER_FIRST;
  } else if (code == MENU_SELECTION_DAY_ONLY || code == MENU_SELECTION_DAY_AND_NIGHT) {
    s.start_time = code == MENU_SELECTION_DAY_AND_NIGHT ? 1 : 0;
  } else if (code == MENU_SELECTION_NO_CRASHING || code == MENU_SELECTION_CRASHING) {
    s.difficulty = code == MENU_SELECTION_CRASHING ? 1 : 0;
  } else if (code == MENU_SELECTION_BLUE_LEADER || code == MENU_SELECTION_RED_LEADER) {
    remote_user_rank_mode = code == MENU_SELECTION_BLUE_LEADER ? RANK_LEADER : RANK_WINGMAN;
    // The set-up runs again so that the mode globals are worked out afresh after the change.
    general_initialise_connection();
  } else if (code == MENU_SELECTION_GAME_MODE) {
    general_initialise_connection();
  }
}

void add_two_player_message_once(const char* text) {
  // Only the line now shown is compared, so the same text may come back after a different one.
  if (std::strcmp(link_state.two_player_message, text) == 0) return;
  std::snprintf(link_state.two_player_message, sizeof link_state.two_player_message, "%s", text);
}


void initialise_multi_player_data() {
  trace_startup_step("initialise_multi_player_data");
  for (PlayerListEntry& e : multi_player_list) {
    e.connection_number = PLAYER_SLOT_FREE;
    // "Connecting ...." cut to the name's field.
    std::memcpy(e.name, "Connecting ....", PLAYER_NAME_LENGTH);
    e.name[PLAYER_NAME_LENGTH] = 0;
  }
  // The number can be -1 here, since initialise_zknet clears it just before this call, and must
  // not be used as an index then.
  if (my_connection_number >= 0 && my_connection_number < MAX_CONNECTIONS)
    multi_player_list[my_connection_number].helicopter_object = 0;
  link_state.last_start_position = 0;
}

}  // namespace vrel
