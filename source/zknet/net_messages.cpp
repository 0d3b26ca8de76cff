#include "source/zknet/net_messages.h"

#include "library/install/install_lib.h"

namespace vrel {

int32_t client_server = 0;
int32_t my_connection_number = 0;
int32_t server_connection_number = 0;
PlayerListEntry multi_player_list[MAX_CONNECTIONS] = {};
int32_t network_active = 0;

void clear_multi_player_list() {
  for (PlayerListEntry& entry : multi_player_list) {
    entry = PlayerListEntry{};
    entry.connection_number = PLAYER_SLOT_FREE;
  }
}

namespace {
const bool multi_player_list_cleared = (clear_multi_player_list(), true);
}  // namespace

void network_send_player_crashed() { trace_startup_step("network_send_player_crashed"); }
void network_send_user_left_game() { trace_startup_step("network_send_user_left_game"); }
void network_send_kill_user(int32_t) { trace_startup_step("network_send_kill_user"); }
void network_send_capture_the_flag_won() { trace_startup_step("network_send_capture_the_flag_won"); }

}  // namespace vrel
