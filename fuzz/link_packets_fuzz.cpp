// libFuzzer target for the two-player link's receive path: whatever the
// partner sends is received, checked and applied without fault; the die
// flag stays one of its values, the keys passed on stay within the frame's
// ten, the frame ticks within a second, the partner's helicopter on the map,
// and no packet is applied whose checks failed.
//
// Input: the first byte picks this machine's seat (gunner, pilot, leader,
// wingman, or a combat leader); then records of one control byte and that
// many bytes (its low 7 bits): with bit 7 clear the bytes go as one whole
// frame of the link (as a partner that follows the link sends them), with it
// set as bare bytes on the line.
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "fuzz/partner_line.h"
#include "library/system/secure_link.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/serial_link.h"
#include "source/zknet/two_player_packets.h"

namespace {

void start_seat(uint8_t seat) {
  struct Seat {
    int32_t game_mode, control_mode, rank_mode;
  };
  static constexpr Seat SEATS[] = {
      {vrel::GAME_MODE_PILOT_GUNNER, vrel::CONTROL_GUNNER, vrel::RANK_LEADER},
      {vrel::GAME_MODE_PILOT_GUNNER, vrel::CONTROL_PILOT, vrel::RANK_LEADER},
      {vrel::GAME_MODE_COOPERATIVE, vrel::CONTROL_BOTH, vrel::RANK_LEADER},
      {vrel::GAME_MODE_COOPERATIVE, vrel::CONTROL_BOTH, vrel::RANK_WINGMAN},
      {vrel::GAME_MODE_COMBAT, vrel::CONTROL_BOTH, vrel::RANK_LEADER},
  };
  const Seat& s = SEATS[seat % std::size(SEATS)];
  vrel::game_mode = s.game_mode;
  vrel::control_mode = s.control_mode;
  vrel::rank_mode = s.rank_mode;
  vrel::connection_mode = vrel::CONNECTION_SERIAL;
  vrel::serial_link_connected = 1;
  vrel::initialise_die_flag();
  vrel::game_loop_active = 1;
  vrel::next_frame_ticks = 0;
  vrel::initialise_serial_game();
}

void check_state() {
  if (vrel::die_flag < 0 || vrel::die_flag > vrel::LAST_DIE_FLAG) std::abort();
  if (vrel::two_player_key_count < 0 || vrel::two_player_key_count > vrel::TWO_PLAYER_KEYS_PER_FRAME) std::abort();
  if (vrel::next_frame_ticks < 0 || vrel::next_frame_ticks > vrel::MAX_FRAME_TICKS) std::abort();
  if (vrel::combat_score < -1 || vrel::combat_score > 1) std::abort();
  const vrel::TwoPlayerCounts& c = vrel::two_player.counts;
  if (c.packets_applied + c.packets_dropped > vrel::secure.counts.frames_received) std::abort();
  if (vrel::game_mode != vrel::GAME_MODE_PILOT_GUNNER) {
    const vrel::PlayerListEntry& partner = vrel::multi_player_list[1 - vrel::my_connection_number];
    if (static_cast<uint32_t>(partner.x) > 0x0FFFFFFFu || static_cast<uint32_t>(partner.y) > 0x0FFFFFFFu) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static vrel::fuzz::PartnerLine line(vrel::GAME_LINK_TIMEOUT);
  if (size == 0) return 0;
  line.clear();
  start_seat(data[0]);
  line.send_records(data, size, 1);
  for (int call = 0; call < 16; ++call) {
    vrel::rx_serial_packet();
    check_state();
    if (vrel::die_flag == vrel::DIE_LINK_FAILED) break;
  }
  vrel::clear_multi_player_list();
  return 0;
}
