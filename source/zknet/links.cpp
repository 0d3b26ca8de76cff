#include "source/zknet/links.h"

#include "library/install/install_lib.h"
#include "source/game_state.h"
#include "source/zknet/serial_link.h"
#include "source/zknet/two_player_packets.h"

namespace vrel {

namespace {
bool on_serial_link() {
  return serial_link_connected &&
         (connection_mode == CONNECTION_SERIAL || connection_mode == CONNECTION_MODEM);
}
}  // namespace

// The link's options for the flight come with the set-up screens.
// The link's menu messages come with the two-player and network set-up.
void general_send_menu_selection(int32_t, const InputEvent*) { trace_startup_step("general_send_menu_selection"); }

void general_initialise_connection() { trace_startup_step("general_initialise_connection"); }
void general_send_init_sync() { trace_startup_step("general_send_init_sync"); }

void general_send_game_sync() {
  trace_startup_step("general_send_game_sync");
  if (on_serial_link()) tx_serial_packet();
}

void general_wait_sync() {
  trace_startup_step("general_wait_sync");
  if (on_serial_link()) rx_serial_packet();
}

void general_send_user_left_game() { trace_startup_step("general_send_user_left_game"); }
void send_server_left_game() { trace_startup_step("send_server_left_game"); }
void send_client_left_game() { trace_startup_step("send_client_left_game"); }
void maintain_multi_player_list() { trace_startup_step("maintain_multi_player_list"); }
void general_restart_user_drone() { trace_startup_step("general_restart_user_drone"); }
void general_notify_users_that_player_killed() {
  trace_startup_step("general_notify_users_that_player_killed");
}
void enable_player_menu_buttons() { trace_startup_step("enable_player_menu_buttons"); }
void initialise_server_data() { trace_startup_step("initialise_server_data"); }
void initialise_multi_player_data() { trace_startup_step("initialise_multi_player_data"); }
void notify_network_channel(int32_t, int32_t) { trace_startup_step("notify_network_channel"); }

}  // namespace vrel
