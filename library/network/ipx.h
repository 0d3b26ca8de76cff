// The carrier header that every datagram of the transport starts with
// (README, Network): who sent it and on which socket, then the message.
#pragma once
#include <cstdint>

#include "library/network/net.h"

namespace vrel {

// Offsets: 0 the mark "Vrl" and the version, 4 the socket number (uint16,
// little-endian), 6 the sender's network number, 10 its node.
constexpr int32_t CARRIER_HEADER_BYTES = 16;
constexpr uint8_t CARRIER_MARK[4] = {'V', 'r', 'l', 1};
constexpr int32_t CARRIER_DATAGRAM_BYTES = CARRIER_HEADER_BYTES + TRANSPORT_MESSAGE_BYTES;

// Frees every slot, re-sorting held off meanwhile; then also the broadcast
// and received queues.
void free_all_connections();
// The queue's first packet, taken off it; null when it is empty.
TransportPacket* take_first_packet(PacketQueue& queue);
// The valid slot holding the address, or -1.
int32_t find_connection(const IpxAddress& address);
void clear_network_queues();

// The address of the copy that sends from `endpoint`: network 0, node its
// IPv4 address and port, most significant byte first.
IpxAddress ipx_address_of(const DatagramEndpoint& endpoint);
void write_carrier_header(uint8_t* datagram, int32_t socket_number, const IpxAddress& sender);

}  // namespace vrel
