#include "source/zknet/two_player_packets.h"

#include <algorithm>

#include "library/install/install_lib.h"
#include "source/game_loop.h"
#include "source/game_state.h"

namespace vrel {

int32_t combat_score = 0;
KeyCode two_player_keys[TWO_PLAYER_KEYS_PER_FRAME] = {};
int32_t two_player_key_count = 0;
std::deque<TwoPlayerPacket> link_packets_sent;
std::deque<TwoPlayerPacket> link_packets_received;

void initialise_serial_game() {
  trace_startup_step("initialise_serial_game");
  combat_score = 0;
  two_player_key_count = 0;
}

void tx_serial_packet() {
  trace_startup_step("tx_serial_packet");
  link_packets_sent.push_back({actual_frame_ticks, two_player_going_to_quit});
  two_player_key_count = 0;
}

void rx_serial_packet() {
  trace_startup_step("rx_serial_packet");
  if (link_packets_received.empty()) return;
  const TwoPlayerPacket packet = link_packets_received.front();
  link_packets_received.pop_front();
  // A frame's ticks from the partner are held to what the clock could give.
  if (rank_mode == RANK_WINGMAN) {
    next_frame_ticks = std::clamp(packet.frame_ticks, 0, MAX_FRAME_TICKS);
  }
  if (packet.going_to_quit) two_player_exit_countdown = 1;
}

void register_two_player_message_keys() { trace_startup_step("register_two_player_message_keys"); }

int32_t notify_two_player_key_event(KeyCode key) {
  if (game_mode != GAME_MODE_PILOT_GUNNER) return 0;
  const KeyCode* begin = two_player_keys;
  const KeyCode* end = begin + two_player_key_count;
  if (std::find(begin, end, key) != end) return 1;
  if (two_player_key_count == TWO_PLAYER_KEYS_PER_FRAME) return 1;
  two_player_keys[two_player_key_count++] = key;
  return 0;
}

void store_landing_type_for_two_player(int32_t) {
  trace_startup_step("store_landing_type_for_two_player");
}

}  // namespace vrel
