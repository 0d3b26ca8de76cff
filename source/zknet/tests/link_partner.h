// The partner machine of a linked flight, played in the same process over an
// in-memory byte pair joined to the program's port: whenever this machine
// waits for a frame and finds none, the partner takes every packet this
// machine has sent and answers with its next one (its standing packet once
// the script is used up).
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "library/os/byte_pair.h"
#include "library/os/timer.h"
#include "library/system/secure_link.h"
#include "library/system/serial_comms.h"
#include "source/zknet/two_player_packets.h"

namespace vrel::test {

struct LinkPartner {
  using Bytes = std::vector<uint8_t>;
  SerialComms comms{};
  SecureLink link{};
  BytePortPair pair{};
  int32_t packet_bytes = LEADER_WINGMAN_PACKET_BYTES;  // of what this machine sends
  std::deque<Bytes> script;
  Bytes standing;
  std::vector<Bytes> received;
  bool silent = false;  // sends nothing: the link times out

  void join(int32_t mode = SERIAL_DIRECT) {
    pair = open_byte_port_pair();
    attach_serial_comms(serial_comms, pair.a, mode);
    secure.comms = &serial_comms;
    reset_secure(secure);
    attach_serial_comms(comms, pair.b, SERIAL_DIRECT);
    link.comms = &comms;
    reset_secure(link);
    set_byte_pair_idle(pair.a, [this] { answer(); });
    // A partner's read that finds nothing runs out instead of hanging.
    set_byte_pair_idle(pair.b, [] { advance_virtual_ticks(1); });
  }
  void leave() {
    deinitialise_serial_comms(serial_comms);
    deinitialise_serial_comms(comms);
  }

  void answer() {
    while (static_cast<int32_t>(received.size()) < two_player.counts.packets_sent) {
      Bytes packet(static_cast<std::size_t>(packet_bytes));
      if (rx_secure(link, packet.data(), packet_bytes, 0) != RX_SECURE_RECEIVED) return;
      received.push_back(packet);
    }
    if (silent) {
      advance_virtual_ticks(1);  // the wait runs out
      return;
    }
    Bytes next = standing;
    if (!script.empty()) {
      next = script.front();
      script.pop_front();
    }
    if (!next.empty()) tx_secure(link, next.data(), static_cast<int32_t>(next.size()));
  }

  static Bytes bytes_of(const LeaderWingmanPacket& packet) {
    Bytes b(LEADER_WINGMAN_PACKET_BYTES);
    encode_leader_wingman_packet(packet, b.data());
    return b;
  }
  static Bytes bytes_of(const PilotGunnerPacket& packet) {
    Bytes b(PILOT_GUNNER_PACKET_BYTES);
    encode_pilot_gunner_packet(packet, b.data());
    return b;
  }
  // A leader's or wingman's packet from a helicopter on the map.
  static LeaderWingmanPacket flying(int32_t frame_ticks, uint8_t flags = 0) {
    LeaderWingmanPacket p{};
    p.position[0] = p.position[1] = 0x4000000;
    p.position[2] = 0x10000;
    p.frame_ticks = static_cast<uint8_t>(frame_ticks);
    p.flags = flags;
    return p;
  }
  // What this machine sent as leader or wingman (its packets only: kill
  // lists after them are read by the test).
  LeaderWingmanPacket sent_leader_wingman(std::size_t i) const {
    LeaderWingmanPacket p{};
    decode_leader_wingman_packet(received.at(i).data(), p);
    return p;
  }
};

}  // namespace vrel::test
