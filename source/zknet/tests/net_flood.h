// The datagrams of a flood that the receive paths must withstand, from a
// stranger or under a forged sender.
#pragma once
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "library/network/ipx.h"
#include "source/zknet/net_wire.h"

namespace vrel::test_support {

// Up to 599 random bytes behind the carrier header of `from` on `socket`;
// half the messages of 20 bytes or more take one of the game's kinds: its
// length, its type and a sender from -1 to 16, which `forge` may change. One
// header in eight has a bit flipped. `draw` gives every random number, in
// that order, so a seed replays the flood.
template <class Draw, class Forge>
std::vector<uint8_t> make_flood_datagram(Draw& draw, int32_t socket, const IpxAddress& from,
                                         Forge&& forge) {
  static constexpr int32_t kinds[] = {2,  5,  7,  12, 13, 16, 19, 20, 26,
                                      27, 28, 29, 30, 32, 34, 36, 38, 39};
  std::vector<uint8_t> message(draw() % 600);
  for (uint8_t& b : message) b = static_cast<uint8_t>(draw());
  if (message.size() >= 20 && draw() % 2) {
    const int32_t type = kinds[draw() % std::size(kinds)];
    message.resize(static_cast<size_t>(net_message_layout(type).length));
    std::memcpy(message.data(), &type, 4);
    const int32_t sender = forge(static_cast<int32_t>(draw() % 18) - 1);
    if (message.size() == NET_PACKET_BYTES) std::memcpy(message.data() + 16, &sender, 4);
  }
  std::vector<uint8_t> datagram(CARRIER_HEADER_BYTES);
  write_carrier_header(datagram.data(), socket, from);
  if (draw() % 8 == 0) datagram[draw() % CARRIER_HEADER_BYTES] ^= 0x40;
  datagram.insert(datagram.end(), message.begin(), message.end());
  return datagram;
}

}  // namespace vrel::test_support
