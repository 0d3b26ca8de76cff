// The network's connection table: who this machine is and who serves, and
// what each player last reported of its helicopter.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"
#include "library/network/net.h"

namespace vrel {

struct Drone;

inline constexpr int32_t PLAYER_NAME_LENGTH = 8;
inline constexpr int8_t PLAYER_SLOT_FREE = -1;
inline constexpr int8_t PLAYER_SLOT_DEPARTED = -2;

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
// 1 while a network game link is in use.
extern int32_t network_active;

extern int32_t client_server;  // the network game is client-server
// This machine's connection number (0 or 1 on a link) and the server's.
extern int32_t my_connection_number;
extern int32_t server_connection_number;

void network_send_player_crashed();
void network_send_user_left_game();
// Tells the player at that connection that its helicopter was killed here.
void network_send_kill_user(int32_t connection);
void network_send_capture_the_flag_won();

}  // namespace vrel
