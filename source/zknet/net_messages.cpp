#include "source/zknet/net_messages.h"

#include "library/install/install_lib.h"

namespace vrel {

int32_t client_server = 0;
int32_t my_connection_number = 0;
int32_t server_connection_number = 0;

void network_send_player_crashed() { trace_startup_step("network_send_player_crashed"); }
void network_send_capture_the_flag_won() { trace_startup_step("network_send_capture_the_flag_won"); }

}  // namespace vrel
