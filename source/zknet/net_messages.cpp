#include "source/zknet/net_messages.h"

#include "library/install/install_lib.h"

namespace vrel {

int32_t client_server = 0;
int32_t my_connection_number = 0;
int32_t server_connection_number = 0;
int32_t network_active = 0;
PlayerListEntry multi_player_list[MAX_PLAYER_CONNECTIONS]{};

void network_send_player_crashed() { trace_startup_step("network_send_player_crashed"); }
void network_send_user_left_game() { trace_startup_step("network_send_user_left_game"); }
void network_send_capture_the_flag_won() { trace_startup_step("network_send_capture_the_flag_won"); }

}  // namespace vrel
