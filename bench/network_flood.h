// A flood of datagrams before one copy of the transport: 15 peers' 404-byte
// messages with junk between them (short, foreign and from a seventeenth
// address), replayed by a carrier that copies them out of memory, so that
// only the transport's receive path is measured.
#pragma once
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "library/network/ipx.h"
#include "library/network/net.h"

namespace vrel::bench {

class FloodCarrier final : public DatagramCarrier {
 public:
  struct Datagram {
    DatagramEndpoint from;
    std::vector<uint8_t> bytes;
  };
  explicit FloodCarrier(std::vector<Datagram> flood) : flood_(std::move(flood)) {}
  bool open(uint16_t) override { return true; }
  void close() override {}
  DatagramEndpoint own_endpoint() const override { return {0x0A000001, 4000}; }
  int32_t receive(uint8_t* buffer, int32_t capacity, DatagramEndpoint* from) override {
    if (next_ == flood_.size()) return -1;
    const Datagram& d = flood_[next_++];
    const int32_t length = static_cast<int32_t>(d.bytes.size());
    std::memcpy(buffer, d.bytes.data(), static_cast<size_t>(std::min(length, capacity)));
    *from = d.from;
    return length;
  }
  bool send(const DatagramEndpoint&, const uint8_t*, int32_t) override { return true; }
  bool broadcast(const uint8_t*, int32_t) override { return true; }
  void rewind() { next_ = 0; }
  size_t size() const { return flood_.size(); }

 private:
  std::vector<Datagram> flood_;
  size_t next_ = 0;
};

inline void ignore_packet(const TransportPacket*) {}

// Installs `transport` (selected) on a carrier replaying `flood`.
inline FloodCarrier* install_replay(NetworkTransport& transport, std::vector<FloodCarrier::Datagram> flood,
                                    int32_t socket, NetworkReceiveRoutine routine) {
  select_network_transport(&transport);
  auto carrier = std::make_unique<FloodCarrier>(std::move(flood));
  FloodCarrier* replay = carrier.get();
  use_network_carrier(std::move(carrier));
  transport.socket_number = socket;
  install_network();
  register_network_receive(routine);
  return replay;
}

// Installs `transport` (selected) on a carrier replaying `datagrams` of the
// flood, one poll's worth; every eighth is junk.
inline FloodCarrier* install_flood(NetworkTransport& transport, int32_t datagrams) {
  constexpr int32_t SOCKET = 4662;
  std::vector<FloodCarrier::Datagram> flood;
  for (int32_t i = 0; i < datagrams; ++i) {
    DatagramEndpoint from{0x0A000100u + static_cast<uint32_t>(i % 15), 5000};
    std::vector<uint8_t> bytes(CARRIER_HEADER_BYTES + 404, static_cast<uint8_t>(i));
    // Junk: 0 short, 1 a stranger (no room once the table is full), 2 another socket.
    const int32_t junk = i % 8 == 7 ? i / 8 % 3 : -1;
    if (junk == 1) from.address = 0x0B000000u + static_cast<uint32_t>(i);
    write_carrier_header(bytes.data(), junk == 2 ? SOCKET + 1 : SOCKET, ipx_address_of(from));
    if (junk == 0) bytes.resize(9);
    flood.push_back({from, bytes});
  }
  FloodCarrier* replay = install_replay(transport, std::move(flood), SOCKET, ignore_packet);
  // The 15 peers take their slots, and the sixteenth one from the junk.
  check_network();
  do_network_receive();
  return replay;
}

}  // namespace vrel::bench
