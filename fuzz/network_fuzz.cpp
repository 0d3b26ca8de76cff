// libFuzzer target for the network transport's receive path: any datagrams
// from any of twenty senders (this copy among them) are checked, queued and
// handed on without fault; the table stays sorted with at most one self slot,
// every packet handed on names a valid slot and holds no more than its
// sender sent.
//
// Input: records of one control byte, a length (uint16, little-endian) and
// that many bytes. Control bits 0-4 pick the sender (20 and above: this
// copy's own endpoint); bit 5 puts a true carrier header for the sender
// before the bytes; bit 6 polls after the datagram; bit 7 switches re-sorting
// over and purges every slot (bit 0 set) or none.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "library/network/ipx.h"
#include "library/network/net.h"
#include "fuzz/datagram_records.h"
#include "library/os/datagrams.h"

namespace {

constexpr int32_t SOCKET = 4662;
int32_t handed_on = 0;

void check_packet(const vrel::TransportPacket* packet) {
  if (!vrel::is_connection_valid(packet->peer_index)) std::abort();
  if (packet->length < 0 || packet->length > vrel::TRANSPORT_MESSAGE_BYTES) std::abort();
  for (int32_t i = packet->length; i < vrel::TRANSPORT_PAYLOAD_BYTES; ++i) {
    if (packet->payload[i]) std::abort();
  }
  ++handed_on;
}

void check_table() {
  const vrel::NetworkTransport& n = vrel::network_transport();
  int32_t selves = 0;
  for (int32_t i = 0; i < vrel::MAX_CONNECTIONS; ++i) {
    const vrel::Connection& slot = n.connections[i];
    selves += slot.valid && slot.self;
    if (!n.do_sort_connections || i == 0) continue;
    const vrel::Connection& before = n.connections[i - 1];
    if (slot.valid && !before.valid) std::abort();
    if (slot.valid && std::memcmp(before.address.node, slot.address.node, 6) >= 0) std::abort();
  }
  if (selves > 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  vrel::DatagramHub hub;  // outlives the transport's node
  vrel::NetworkTransport transport;
  vrel::select_network_transport(&transport);
  vrel::use_network_carrier(hub.attach(0x0A000001));
  transport.socket_number = SOCKET;
  if (vrel::install_network() != 1) std::abort();
  vrel::register_network_receive(check_packet);
  const vrel::DatagramEndpoint own = transport.carrier->own_endpoint();
  handed_on = 0;

  std::vector<uint8_t> datagram;
  vrel::fuzz::for_each_datagram_record(data, size, [&](uint8_t control, const uint8_t* bytes, std::size_t length) {
    const int32_t pick = control & 31;
    const vrel::DatagramEndpoint from =
        pick >= 20 ? own : vrel::DatagramEndpoint{0x0A000100u + static_cast<uint32_t>(pick), 777};
    datagram.clear();
    if (control & 32) {
      datagram.resize(vrel::CARRIER_HEADER_BYTES);
      vrel::write_carrier_header(datagram.data(), SOCKET, vrel::ipx_address_of(from));
    }
    datagram.insert(datagram.end(), bytes, bytes + length);
    hub.inject(own, from, datagram.data(), static_cast<int32_t>(datagram.size()));
    if (control & 64) {
      vrel::check_network();
      vrel::do_network_receive();
      check_table();
    }
    if (control & 128) {
      vrel::set_sort_connections(!transport.do_sort_connections);
      vrel::purge_old_connections(control & 1 ? -1 : 0);
      check_table();
    }
  });
  vrel::check_network();
  vrel::do_network_receive();
  check_table();
  const vrel::NetworkCounts& c = vrel::network_counts();
  const int32_t dropped = c.dropped_short + c.dropped_long + c.dropped_bad_header +
                          c.ignored_elsewhere + c.dropped_no_slot + c.dropped_wrong_sender +
                          c.lost_pool_empty;
  if (c.datagrams_received < dropped || handed_on > c.datagrams_received - dropped) std::abort();
  vrel::remove_network();
  vrel::select_network_transport(nullptr);
  return 0;
}
