// The two-player link packets: one each way per frame, the quick messages
// and the key buffer of the pilot and gunner game.
#pragma once
#include <cstdint>
#include <deque>

#include "library/system/keys.h"

namespace vrel {

// Outcome of a combat link game: 0 undecided, 1 won, -1 lost.
extern int32_t combat_score;

void initialise_serial_game();
// Builds and sends this frame's packet.
void tx_serial_packet();
// Receives and applies one packet from the partner.
void rx_serial_packet();
// Ctrl+F1 to Ctrl+F10.
void register_two_player_message_keys();

// In the pilot and gunner game, queues a key for the partner: 0 when queued,
// 1 when it was queued already or the frame's queue is full; elsewhere 0.
constexpr int TWO_PLAYER_KEYS_PER_FRAME = 10;
int32_t notify_two_player_key_event(KeyCode key);
extern KeyCode two_player_keys[TWO_PLAYER_KEYS_PER_FRAME];
extern int32_t two_player_key_count;

// What a packet carries of the frame's timing and the flight's end.
struct TwoPlayerPacket {
  int32_t frame_ticks;  // the sender's actual_frame_ticks
  int32_t going_to_quit;
};
// The wire's ends until the serial link is built: what was sent, and what
// the partner has sent that is still to be received.
extern std::deque<TwoPlayerPacket> link_packets_sent;
extern std::deque<TwoPlayerPacket> link_packets_received;

// The landing grade for the next pilot/gunner packet.
void store_landing_type_for_two_player(int32_t grade);

}  // namespace vrel
