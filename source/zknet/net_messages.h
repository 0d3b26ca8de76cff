// The network's connection table: who this machine is and who serves.
#pragma once
#include <cstdint>

namespace vrel {

extern int32_t client_server;  // the network game is client-server
// This machine's connection number (0 or 1 on a link) and the server's.
extern int32_t my_connection_number;
extern int32_t server_connection_number;

void network_send_player_crashed();
void network_send_capture_the_flag_won();

}  // namespace vrel
