// A leader and wingman's link in one process: this program's side builds,
// sends, receives and applies its packets through the game's functions; the
// partner is a second end of the reliable link that answers each packet
// with one of its own, both over an in-memory pair that may lose bursts.
#pragma once
#include <cstdint>

#include "library/system/tests/link_ends.h"
#include "source/game_state.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/tests/link_partner.h"
#include "source/zknet/two_player_packets.h"

namespace vrel::bench {

inline test::LinkEnd link_packet_ends[2];

// This program a co-operative game's leader, the line between the ends
// losing `loss_percent` of the bursts each way.
inline void start_link_packet_game(int32_t loss_percent) {
  game_mode = GAME_MODE_COOPERATIVE;
  rank_mode = RANK_LEADER;
  control_mode = CONTROL_BOTH;
  initialise_serial_game();
  link_packet_ends[0].faults = test::LineFaults(1, loss_percent, 0, 0, 0, 0);
  link_packet_ends[1].faults = test::LineFaults(2, loss_percent, 0, 0, 0, 0);
  // A tick for every fourth poll that finds nothing: the partner reads a
  // packet's 101 bytes a byte a turn within the other's wait.
  test::join_link_ends(link_packet_ends[0], link_packet_ends[1], 4);
}

// One frame of this program's: its packet out, then the partner's in and applied.
inline void send_link_packet() {
  uint8_t bytes[LEADER_WINGMAN_PACKET_BYTES];
  get_tx_leader_wingman_packet();
  encode_leader_wingman_packet(two_player.tx_leader_wingman_packet, bytes);
  tx_secure(link_packet_ends[0].link, bytes, LEADER_WINGMAN_PACKET_BYTES);
}
inline void receive_link_packet(int32_t yield_flag) {
  uint8_t bytes[LEADER_WINGMAN_PACKET_BYTES];
  while (rx_secure(link_packet_ends[0].link, bytes, LEADER_WINGMAN_PACKET_BYTES, yield_flag) != RX_SECURE_RECEIVED) {
  }
  if (decode_leader_wingman_packet(bytes, two_player.rx_leader_wingman_packet)) set_rx_leader_wingman_packet();
}

// The partner's side of a frame: this program's packet in, its own out.
inline void answer_link_packet(int32_t yield_flag, int32_t frame) {
  SecureLink& link = link_packet_ends[1].link;
  uint8_t bytes[LEADER_WINGMAN_PACKET_BYTES];
  while (rx_secure(link, bytes, LEADER_WINGMAN_PACKET_BYTES, yield_flag) != RX_SECURE_RECEIVED) {
  }
  LeaderWingmanPacket p = test::LinkPartner::flying(20);
  p.position[0] += frame * 100;
  p.quick_message = frame % 50 == 0 ? 1 : 0;
  encode_leader_wingman_packet(p, bytes);
  tx_secure(link, bytes, LEADER_WINGMAN_PACKET_BYTES);
}

}  // namespace vrel::bench
