/*
 * Runs the start, the running exchange and the hand-over of a client-server game. At the start a
 * client repeats its sync while the server repeats a waiting notice; either wait is a begin call
 * followed by steps until one returns 1. In flight the server carries the positions in
 * multi_player_list forward and sends the list out, clients report their own helicopter, and
 * take_server_data writes the server's list over a client's. server_state holds the timers and
 * flags of all this, and the steps poll the network first because the message handlers change
 * those flags.
 */
#include "source/zknet/net_server.h"

#include <cstdio>

#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/vectors.h"
#include "library/network/net.h"
#include "library/system/clock.h"
#include "source/avionics/comms_panel.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/player_drone.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"
#include "source/zknet/links.h"
#include "source/zknet/net_messages.h"

namespace vrel {

// Replaced whole by initialise_server_data and also by take_server_left, so a field that must
// outlive a hand-over has to be saved there, as failovers is.
ServerState server_state;

namespace {

// Three seconds at 200 ticks a second.
constexpr int32_t CLIENT_SYNC_TICKS = 600;
// The step gives up once the count falls below zero, so ten allows eleven syncs: the first at
// once, the eleventh 30 seconds later.
constexpr int32_t CLIENT_SYNC_COUNT = 10;
// A client hearing its server wait waits on, but two minutes of syncs at
// the most: a server's player may never leave the lobby, and nothing else
// ends the start's wait.
constexpr int32_t CLIENT_SYNCS_WHILE_WAITING = 40;
constexpr int32_t SERVER_WAITING_TICKS = 400;
// Three rounds of five notices make fifteen, two seconds apart, so the server gives the start up
// 28 seconds after the first.
constexpr int32_t SERVER_ROUNDS = 3;
constexpr int32_t SERVER_COUNTDOWN = 5;
// Ten seconds; the deadline is moved this far ahead whenever server data is accepted or the server
// changes.
constexpr int32_t SERVER_ANSWER_TICKS = 2000;
// Dead reckoning: world units (1/256 ft) a second per knot.
constexpr int64_t UNITS_PER_KNOT_SECOND = 432;
constexpr int32_t TICKS_PER_SECOND = 200;

bool is_index(int32_t c) { return c >= 0 && c < MAX_CONNECTIONS; }
bool active_client_server() { return network_active && client_server; }

void send_to_others(int32_t type) {
  NetMessage m = make_net_message(type);
  send_net_message(m);
}

// The connections of the game other than this machine: valid and assigned.
template <class Visit>
void for_each_other_player(Visit&& visit) {
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c)
    if (c != my_connection_number && is_connection_valid(c) && multi_player_list[c].connection_number >= 0) visit(c);
}

void send_ready_and_data() {
  send_server_ready();
  for_each_other_player([](int32_t c) { send_server_data(c); });
}

}  // namespace

// The range test matters when neither number is assigned: two equal values outside the table would
// otherwise make this machine the server.
int32_t is_this_machine_server() {
  return is_index(my_connection_number) && my_connection_number == server_connection_number;
}

void initialise_server_data() {
  trace_startup_step("initialise_server_data");
  server_state = ServerState{};
}

// The server may send anything but NET_CLIENT_LEFT and a client nothing else; a call from the
// wrong role returns without a trace. Sending also sets server_in_game on this machine, which
// send_server_ready does not do.
void server_send_all_connections_packet(int32_t type) {
  if (!active_client_server()) return;
  const bool client_message = type == NET_CLIENT_LEFT;
  if (client_message == static_cast<bool>(is_this_machine_server())) return;
  send_to_others(type);
  server_state.server_in_game = 1;
  set_sort_connections(0);
}

void send_server_left_game() {
  trace_startup_step("send_server_left_game");
  server_send_all_connections_packet(NET_SERVER_LEFT);
}

void send_client_left_game() {
  trace_startup_step("send_client_left_game");
  server_send_all_connections_packet(NET_CLIENT_LEFT);
}

void send_server_ready() {
  if (active_client_server() && is_this_machine_server()) send_to_others(NET_SERVER_READY);
}

// The loop stops one step short of a full circle, so the starting number is never picked from the
// table: after 2 it tries 3, 4 and on to the last, then 0 and 1. A number outside the table counts
// as 0, and the search begins at 1.
int32_t get_next_server(int32_t connection) {
  const int32_t start = is_index(connection) ? connection : 0;
  for (int32_t step = 1; step < MAX_CONNECTIONS; ++step) {
    const int32_t c = (start + step) % MAX_CONNECTIONS;
    if (is_connection_valid(c) && multi_player_list[c].connection_number >= 0) return c;
  }
  return my_connection_number;
}

// The list is what goes out, so this machine's own entry is first refreshed from the flight model.
// A connection of -1 is refused here, which means this never becomes a broadcast.
void send_server_data(int32_t connection) {
  if (!active_client_server() || !is_index(connection)) return;
  if (is_index(my_connection_number) && model_vp) {
    PlayerListEntry& own = multi_player_list[my_connection_number];
    own.x = model_vp->x;
    own.y = model_vp->y;
    own.z = model_vp->z;
    own.attitude = model_vp->matrix;
    own.airspeed = model_airspeed;
  }
  NetMessage m;
  m.type = NET_SERVER_DATA;
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
    const PlayerListEntry& e = multi_player_list[c];
    ServerDataEntry& d = m.server_data[c];
    // Dropping four bits fits a coordinate of up to 0x0FFFFFFF into the 24 bits of the wire, at a
    // loss of at most 15 units: 0x01234567 travels as 0x123456 and arrives as 0x01234560.
    d.x = static_cast<uint32_t>(e.x >> 4) & 0xFFFFFFu;
    d.y = static_cast<uint32_t>(e.y >> 4) & 0xFFFFFFu;
    d.z = static_cast<uint32_t>(e.z >> 4) & 0xFFFFFFu;
    d.airspeed = e.airspeed;
    d.object = static_cast<int16_t>(e.helicopter_object);
    // The attitude is in fractions of 2^31; its upper 16 bits are sent, so 0x40000000, one half,
    // goes out as 0x4000.
    for (int32_t k = 0; k < 9; ++k) d.attitude[k] = static_cast<int16_t>(e.attitude.m[k / 3][k % 3] >> 16);
  }
  send_net_message(m, connection);
  // The data just sent settles this connection's client-state bit; the ready and synchronised bits
  // stay as they are.
  multi_player_list[connection].status &= static_cast<uint8_t>(~PLAYER_CLIENT_STATE);
}

void send_client_here() {
  if (!active_client_server() || die_flag != DIE_FLYING || !model_vp) return;
  NetMessage m = make_net_message(NET_CLIENT_HERE);
  m.position[0] = model_vp->x;
  m.position[1] = model_vp->y;
  m.position[2] = model_vp->z;
  m.attitude = model_vp->matrix;
  m.airspeed = model_airspeed;
  m.time_figure = frame_time - server_state.network_time / TICKS_PER_SECOND;
  send_net_message(m, server_connection_number);
}

void server_send_score() {
  if (!active_client_server() || !is_this_machine_server()) return;
  NetMessage m = make_net_message(NET_SCORES);
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) m.scores[c] = multi_player_kill_record[c];
  send_net_message(m);
}

// Moves the other players' entries along their heading for the time since the last call, so the
// list stays current between their reports. The own entry is left out because send_server_data
// fills it from the model.
void maintain_multi_player_list() {
  trace_startup_step("maintain_multi_player_list");
  if (!active_client_server() || !is_this_machine_server()) return;
  const double now = clock();
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
    PlayerListEntry& e = multi_player_list[c];
    if (c == my_connection_number || !e.drone || e.connection_number < 0) continue;
    // A stamp of zero means the entry has not been timed yet: this call just stamps it, and
    // movement starts with the next.
    const double ticks = e.last_update_time > 0 ? now - e.last_update_time : 0;
    e.last_update_time = now;
    // A gap of more than ten seconds is skipped rather than flown in one leap; the stamp above has
    // moved on already, so the next call measures from now.
    if (ticks <= 0 || ticks > 10 * TICKS_PER_SECOND) continue;
    // At 100 knots, 200 ticks give 100 * 432 = 43200 units, about 169 feet; an axis value of
    // 0x40000000 then moves that coordinate by half of it, 21600.
    const double units = e.airspeed * static_cast<double>(UNITS_PER_KNOT_SECOND) * ticks / TICKS_PER_SECOND;
    const auto step = [&](int32_t& at, int32_t axis) {
      const double moved = at + units * axis / 2147483648.0;
      // A coordinate that would leave the range stays where it was while the other two still move.
      // The upper bound is the largest value that fits 24 bits after the shift in
      // send_server_data.
      if (moved >= 0 && moved <= 0x0FFFFFFF) at = static_cast<int32_t>(moved);
    };
    step(e.x, e.attitude.m[1][0]);
    step(e.y, e.attitude.m[1][1]);
    step(e.z, e.attitude.m[1][2]);
  }
}

// ------------------------------------------------------------ the start

void begin_client_init_sync() {
  if (is_this_machine_server()) VREL_FATAL("server in client function ");
  server_state.countdown = CLIENT_SYNC_COUNT;
  server_state.syncs_sent = 0;
  server_state.next_send_time = clock();
}

// Returns 1 when the wait is over, whether the server is in the game, the network is gone or the
// syncs ran out. Polling comes first so that an answer already waiting ends the wait before
// another sync is sent.
int32_t client_init_sync_step() {
  poll_network_messages();
  if (server_state.server_in_game || !game_loop_active || !network_active) return 1;
  if (steps_between(server_state.next_send_time, clock()) < 0) return 0;
  NetMessage m = make_net_message(NET_CLIENT_SYNC);
  m.helicopter_object = user_drone ? user_drone->instance.object_number : 0;
  // The receiver drops a sync whose object number is out of range, so such a number is sent as 0,
  // not known.
  if (m.helicopter_object < 0 || m.helicopter_object > HIGHEST_OBJECT_NUMBER) m.helicopter_object = 0;
  send_net_message(m, server_connection_number);
  server_state.next_send_time = clock() + CLIENT_SYNC_TICKS;
  ++server_state.syncs_sent;
  if (--server_state.countdown < 0) {
    game_loop_active = 0;
    return 1;
  }
  return 0;
}

// The last restart can come after 39 syncs; it allows eleven more, so the wait ends with the
// fiftieth at the latest.
void take_server_waiting() {
  server_state.server_waiting = 1;
  // The count starts again: the client waits while it hears its server
  // waiting, and no longer than eleven syncs once it falls silent.
  if (server_state.syncs_sent < CLIENT_SYNCS_WHILE_WAITING) server_state.countdown = CLIENT_SYNC_COUNT;
  set_sort_connections(0);
}

void client_network_init_sync() {
  begin_client_init_sync();
  while (!client_init_sync_step()) run_network_wait_hook();
  // The bit is set however the wait ended; after running out of syncs it is game_loop_active at 0
  // that tells the failure.
  if (is_index(my_connection_number)) multi_player_list[my_connection_number].status |= PLAYER_SYNCHRONISED;
}

// Passing the server test also proves my_connection_number to be a valid index, on which the next
// line relies.
void begin_server_init_sync() {
  if (!is_this_machine_server()) VREL_FATAL("client in server function");
  multi_player_list[my_connection_number].status |= PLAYER_SYNCHRONISED;
  server_state.all_synced = 0;
  server_state.rounds = SERVER_ROUNDS;
  server_state.countdown = SERVER_COUNTDOWN;
  server_state.next_send_time = clock();
}

// Every two seconds this sends a waiting notice and counts the synchronised connections. Returns 1
// once all are in, the rounds are used up or the network is gone; in the second case
// game_loop_active is cleared as well.
int32_t server_init_sync_step() {
  poll_network_messages();
  ServerState& s = server_state;
  if (s.all_synced || s.rounds <= 0 || !network_active) return 1;
  if (steps_between(s.next_send_time, clock()) < 0) return 0;
  server_send_all_connections_packet(NET_SERVER_WAITING);
  s.next_send_time = clock() + SERVER_WAITING_TICKS;
  int32_t synced = 0;
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c)
    if (c != my_connection_number && is_connection_valid(c) && (multi_player_list[c].status & PLAYER_SYNCHRONISED))
      ++synced;
  // number_of_players leaves this machine out, as the count above does. With nobody else expected,
  // 0 >= 0 starts the game on the first step.
  if (synced >= net_game.number_of_players) {
    send_ready_and_data();
    s.all_synced = 1;
    return 1;
  }
  // Five notices make a round. At its end, players whose connection is gone are taken off the
  // expected number, so that those remaining can satisfy the test above.
  if (--s.countdown > 0) return 0;
  s.countdown = SERVER_COUNTDOWN;
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
    PlayerListEntry& e = multi_player_list[c];
    if (c == my_connection_number || e.connection_number < 0 || is_connection_valid(c)) continue;
    // A player whose connection went while the others waited for it.
    net_game.number_of_players = net_game.number_of_players > 0 ? net_game.number_of_players - 1 : 0;
    e.connection_number = PLAYER_SLOT_FREE;
    send_ready_and_data();
  }
  if (--s.rounds > 0) return 0;
  game_loop_active = 0;
  return 1;
}

void server_network_init_sync() {
  begin_server_init_sync();
  while (!server_init_sync_step()) run_network_wait_hook();
}

// ------------------------------------------------------------ the server's messages

void take_server_data(const NetMessage& m) {
  // All objects are checked before anything is stored, so a message with one unknown object leaves
  // the list untouched. The decoder has tested the range alone; here the object must also exist.
  for (const ServerDataEntry& d : m.server_data) {
    if (!is_known_net_object(d.object)) {
      ++net_game.counts.dropped[NET_DROP_FIELD];
      return;
    }
  }
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
    const ServerDataEntry& d = m.server_data[c];
    PlayerListEntry& e = multi_player_list[c];
    e.helicopter_object = d.object;
    // Before the flight just the helicopter objects are taken over; positions and attitudes wait
    // until the game loop runs.
    if (!game_loop_active) continue;
    e.x = static_cast<int32_t>(d.x << 4);
    e.y = static_cast<int32_t>(d.y << 4);
    e.z = static_cast<int32_t>(d.z << 4);
    e.airspeed = d.airspeed;
    for (int32_t row = 0; row < 3; ++row) {
      Vector3 v{d.attitude[3 * row] * 65536, d.attitude[3 * row + 1] * 65536, d.attitude[3 * row + 2] * 65536};
      // The lower 16 bits were lost on the wire, so a row is no longer exactly of unit length and
      // is normalised again before use.
      get_3d_normalised_unit_vector(v);
      e.attitude.m[row][0] = v.x;
      e.attitude.m[row][1] = v.y;
      e.attitude.m[row][2] = v.z;
    }
  }
  server_state.new_server_data = 1;
  server_state.time_for_server_to_answer = clock() + SERVER_ANSWER_TICKS;
}

// Before the flight a leaving server just resets the state. In flight its connection and
// helicopter are removed and the next server is chosen. The peer indexes the list unchecked, so
// the caller must pass a valid connection number.
void take_server_left(int32_t peer) {
  if (!game_loop_active) {
    initialise_server_data();
    return;
  }
  PlayerListEntry& old = multi_player_list[peer];
  unregister_connection(peer);
  server_state.time_for_server_to_answer = clock() + SERVER_ANSWER_TICKS;
  // The killed flag keeps the object from being removed twice, and the departed mark, being
  // negative, keeps the entry out of later searches for a server.
  if (old.drone && !old.drone->killed && old.connection_number >= 0) {
    remove_mobile_object(&old.drone->instance);
    old.drone->killed = 1;
    old.connection_number = PLAYER_SLOT_DEPARTED;
  }
  server_connection_number = get_next_server(peer);
  ++server_state.failovers;
  char line[32];
  std::snprintf(line, sizeof line, "%s LEFT", old.name);
  add_comms_panel_message(line, 3, 200);
  // The next server is in the game already: the clients go on reporting.
  const int32_t failovers = server_state.failovers;
  server_state = ServerState{};
  server_state.server_in_game = 1;
  server_state.failovers = failovers;
  // The reset above wiped the deadline set earlier, so it is set again to give the new server its
  // full ten seconds.
  server_state.time_for_server_to_answer = clock() + SERVER_ANSWER_TICKS;
}

void become_server(double ping_timer) {
  // This must come first: maintain_multi_player_list below does nothing unless this machine
  // already counts as the server.
  server_connection_number = my_connection_number;
  server_state.time_for_server_to_answer = clock() + SERVER_ANSWER_TICKS;
  server_state.new_server_data = 1;
  server_state.frame_counter = 0;
  // The timer is only ever raised here, so a smaller value from the caller does not shorten the
  // one in force.
  if (ping_timer > server_state.network_ping_timer) server_state.network_ping_timer = ping_timer;
  maintain_multi_player_list();
}

}  // namespace vrel
