// The network's connection table: who this machine is and who serves.
#pragma once
#include <cstdint>

namespace vrel {

struct Drone;

// 1 while a network game link is in use.
extern int32_t network_active;

inline constexpr int32_t MAX_PLAYER_CONNECTIONS = 16;
// One per connection number.
struct PlayerListEntry {
  Drone* drone;  // the player's helicopter; null while unknown
};
extern PlayerListEntry multi_player_list[MAX_PLAYER_CONNECTIONS];

extern int32_t client_server;  // the network game is client-server
// This machine's connection number (0 or 1 on a link) and the server's.
extern int32_t my_connection_number;
extern int32_t server_connection_number;

void network_send_player_crashed();
void network_send_user_left_game();
void network_send_capture_the_flag_won();

}  // namespace vrel
