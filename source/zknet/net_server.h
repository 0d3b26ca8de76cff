// Client-server network games: the server's start and per-frame data, the
// clients' reports, the scores, and the server's hand-over when it leaves or
// falls silent.
#pragma once
#include <cstdint>

#include "source/zknet/net_wire.h"

namespace vrel {

// Reset by initialise_server_data before and after each flight.
struct ServerState {
  int32_t server_in_game = 0;
  int32_t server_waiting = 0;
  int32_t all_synced = 0;
  int32_t new_server_data = 1;
  int32_t time_for_server_to_answer = 0;  // clock tick
  int32_t network_time = 0;               // ticks waited for this frame's data
  double interpolated_frame_time = 0;
  double network_ping_timer = 0;
  int32_t frame_counter = 0;
  // The start's waits.
  int32_t next_send_time = 0;
  int32_t countdown = 0;
  int32_t rounds = 0;
  int32_t syncs_sent = 0;  // by a client in its start wait
  int32_t failovers = 0;
};
extern ServerState server_state;

// 1 when this machine serves the client-server game.
int32_t is_this_machine_server();
void server_send_all_connections_packet(int32_t type);
void send_server_ready();
// The next valid, assigned connection number after `connection` (wrapping),
// or this machine's own when there is none.
int32_t get_next_server(int32_t connection);
void send_server_data(int32_t connection);
void send_client_here();
void server_send_score();
void client_network_init_sync();
void server_network_init_sync();
// The start's waits in steps, for a caller that runs several machines: a
// begin, then steps until one returns 1.
void begin_client_init_sync();
int32_t client_init_sync_step();
void begin_server_init_sync();
int32_t server_init_sync_step();

// Handlers of the server's messages.
void take_server_data(const NetMessage& message);
void take_server_left(int32_t peer);
// A server-waiting message: the client waits on.
void take_server_waiting();
void become_server(double ping_timer);

}  // namespace vrel
