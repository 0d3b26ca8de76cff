// The network game's message layer: who is there under which name, the
// options, start and per-frame synchronisation of peer-to-peer games, and
// every message's sender and handler. Every datagram is untrusted: a message
// whose length, sender, fields or sender's role do not fit is dropped and
// counted, never fatal.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"
#include "library/network/net.h"
#include "source/zknet/net_wire.h"

namespace vrel {

struct Drone;
struct InputEvent;
struct WeaponRound;

inline constexpr int32_t PLAYER_NAME_LENGTH = 8;
// The name of a player who has not given one.
inline constexpr char NO_PLAYER_NAME[] = "NO NAME";
inline constexpr int8_t PLAYER_SLOT_FREE = -1;
inline constexpr int8_t PLAYER_SLOT_DEPARTED = -2;
inline constexpr uint8_t PLAYER_READY = 1;
inline constexpr uint8_t PLAYER_SYNCHRONISED = 2;
inline constexpr uint8_t PLAYER_CLIENT_STATE = 4;

// One per connection number.
struct PlayerListEntry {
  int16_t drone_number;
  int16_t task_number;
  Drone* drone;
  char name[PLAYER_NAME_LENGTH + 1];
  int32_t x, y, z;
  Matrix3 attitude;
  int32_t airspeed;  // knots
  int32_t helicopter_object;  // 0 not known
  double client_time;
  int32_t fired_weapon_type;
  int32_t round_parameter;
  int32_t target_kind;
  int32_t target_data[3];
  double last_update_time;
  int8_t login_slot;
  int8_t connection_number;  // PLAYER_SLOT_FREE, PLAYER_SLOT_DEPARTED or its own index
  uint8_t status;
};
extern PlayerListEntry multi_player_list[MAX_CONNECTIONS];
// Every entry free and blank, as at start-up.
void clear_multi_player_list();
// The entries of players whose connection has gone (purged for silence or
// left) are freed: a name on no connection would never agree with it.
void free_players_without_connection();
// 1 while a network game link is in use.
extern int32_t network_active;

extern int32_t client_server;  // the network game is client-server
// This machine's connection number (0 or 1 on a link) and the server's.
extern int32_t my_connection_number;
extern int32_t server_connection_number;

// Messages received, and those dropped by reason (NetDropReason).
struct NetMessageCounts {
  int32_t received = 0;
  int32_t dropped[NET_DROP_REASONS] = {};
  int32_t dropped_total() const {
    int32_t total = 0;
    for (int32_t i = 1; i < NET_DROP_REASONS; ++i) total += dropped[i];
    return total;
  }
};

// The layer's state, kept for the program.
struct NetGameSession {
  char my_current_zknet_name[PLAYER_NAME_LENGTH + 1] = "NO NAME";
  int32_t remote_connection_number = -1;  // sender of the message being handled
  int32_t number_of_players = 0;          // the others counted
  int32_t number_synced = 0;
  uint8_t connections_synced[MAX_CONNECTIONS] = {};
  int32_t number_init_synced = 0;
  uint8_t connections_init_synced[MAX_CONNECTIONS] = {};
  int32_t network_thread_id = 0;
  int32_t last_remote_list_line = 0;
  int32_t exit_callback_registered = 0;
  NetworkGameOptions current_preferences;
  // The partner's last pilot/gunner packet, for the two-player packets to apply.
  uint8_t received_pilot_gunner[PILOT_GUNNER_PACKET_BYTES] = {};
  int32_t pilot_gunner_packets = 0;
  // The flag team a capture-the-flag win showed, by connection (0 none).
  int32_t flag_shown[MAX_CONNECTIONS] = {};
  NetMessageCounts counts;
};
extern NetGameSession net_game;

// Start, names and upkeep.
void initialise_zknet();
void check_network_in_background();
void broadcast_find_connections();
void send_my_name_is(const char* name);
void set_my_name_is(const char* name);
void update_my_connection_number();
// The dispatcher the transport hands every received packet to.
void zknet_receive(const TransportPacket* packet);
// Sends and reads what is waiting, handing each message to the dispatcher.
void poll_network_messages();

// Senders: each does nothing unless the network is active.
void send_my_preferences_are();
void network_send_weather();
void network_send_start_game_message();
void network_send_menu_selection(int32_t code, const InputEvent* event);
void network_send_init_game_sync();
void network_send_player_position();
void network_send_player_fired(const WeaponRound* round);
// Tells the player at that connection that its helicopter was killed here.
void network_send_kill_user(int32_t connection);
void network_send_user_left_game();
void notify_users_that_left_network();
void network_send_restarting_player();
void network_send_player_crashed();
void network_send_player_crashed_into_you(int32_t drone_number, int32_t task_number);
void network_send_player_chaffed();
void network_send_player_flared();
void network_send_pilot_gunner(const uint8_t* packet);
void send_network_mobile_kills();
void send_network_ground_kills();
void network_send_capture_the_flag_won();
void send_modem_prefs();
void network_send_ground_object_killed();
// Queues one message to every other valid connection (or, for -1 as
// `connection`, to all) and flushes.
void send_net_message(const NetMessage& message, int32_t connection = -1);
// A message of the type with this machine's name and number filled in.
NetMessage make_net_message(int32_t type);

// Peer-to-peer waits.
void network_wait_for_init_sync();
void network_wait_for_sync();
void not_client_server_check(int32_t code);

// Called at every turn of a wait for other machines; the clock moves on by
// itself in a running program, a test moves it here.
using NetworkWaitHook = void (*)();
void set_network_wait_hook(NetworkWaitHook hook);
void run_network_wait_hook();

// Everything the network game keeps of one machine, for tests that run
// several machines in one process by exchanging it for the one in use.
struct NetGameMachine;
NetGameMachine* make_net_game_machine();
void destroy_net_game_machine(NetGameMachine* machine);
void exchange_net_game_state(NetGameMachine* machine);

}  // namespace vrel
