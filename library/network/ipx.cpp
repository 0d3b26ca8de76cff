// Installation, the sockets and the poll: datagrams in from the carrier,
// then the queues out to it.
#include "library/network/ipx.h"

#include <cstring>

#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/os/application.h"
#include "library/system/exit_list.h"

namespace vrel {

namespace {

// Carries packets between the transport's queues and a datagram carrier. Installing picks a
// carrier, empties the connection table and opens a socket. From then on each poll reads a limited
// number of datagrams, checks their headers, finds or registers the sender and queues the message
// as received; it then drains the send queues and the broadcast queue. The state lives in the
// selected NetworkTransport, where an open_socket_number of zero means no socket is open and makes
// the poll do nothing.
bool exit_registered = false;

NetworkTransport& net() { return network_transport(); }

// While a socket is open the other copies count on this one's answers, so
// it goes on running when its window loses the focus.
void mark_socket_open(NetworkTransport& n, int32_t number) {
  n.open_socket_number = number;
  keep_running_while_inactive(KEEP_RUNNING_FOR_SOCKET, number != 0);
}

// A preference that is absent leaves that field of the settings as it was constructed, so a
// carrier is asked for either way.
std::unique_ptr<DatagramCarrier> carrier_from_preferences() {
  UdpCarrierSettings settings;
  char text[256];
  if (get_preferences_string("Network Broadcast", text, sizeof text))
    settings.broadcast_address = parse_datagram_address(text);
  if (get_preferences_string("Network Peers", text, sizeof text))
    settings.peers = parse_datagram_peers(text);
  return make_udp_carrier(settings);
}

// Low byte first, matching write_carrier_header: bytes 0x34, 0x12 give 0x1234.
uint16_t read_uint16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

// Sends one packet as a datagram: the carrier header, then its bytes.
void send_datagram(const TransportPacket* packet, const DatagramEndpoint* to) {
  NetworkTransport& n = net();
  uint8_t datagram[CARRIER_DATAGRAM_BYTES];
  write_carrier_header(datagram, n.open_socket_number, n.own_address);
  // copy_into_packet refuses lengths outside 1..TRANSPORT_MESSAGE_BYTES, so header and message fit
  // the buffer.
  std::memcpy(datagram + CARRIER_HEADER_BYTES, packet->payload, static_cast<size_t>(packet->length));
  const int32_t length = CARRIER_HEADER_BYTES + packet->length;
  const bool sent = to ? n.carrier->send(*to, datagram, length) : n.carrier->broadcast(datagram, length);
  // A failure is only counted; the poll frees the packet either way, so nothing is sent twice.
  if (sent) {
    ++n.counts.datagrams_sent;
  } else {
    ++n.counts.send_failures;
  }
}

// One datagram of `length` bytes (its true length; no more than the buffer
// holds was copied) from `from`, checked and queued.
void take_datagram(const uint8_t* datagram, int32_t length, const DatagramEndpoint& from) {
  NetworkTransport& n = net();
  ++n.counts.datagrams_received;
  // A bare header is dropped too: it holds no message, and its sender would otherwise take a slot
  // for nothing.
  if (length <= CARRIER_HEADER_BYTES) {
    ++n.counts.dropped_short;
    return;
  }
  if (length > CARRIER_DATAGRAM_BYTES) {
    ++n.counts.dropped_long;
    return;
  }
  // The mark's fourth byte is the version, so a datagram of another version fails here as well.
  if (std::memcmp(datagram, CARRIER_MARK, sizeof CARRIER_MARK) != 0) {
    ++n.counts.dropped_bad_header;
    return;
  }
  IpxAddress sender;
  std::memcpy(sender.network, datagram + 6, sizeof sender.network);
  std::memcpy(sender.node, datagram + 10, sizeof sender.node);
  if (read_uint16(datagram + 4) != n.open_socket_number ||
      std::memcmp(sender.network, n.own_address.network, sizeof sender.network) != 0) {
    ++n.counts.ignored_elsewhere;
    return;
  }
  // A copy's own broadcast can come back to it. That is how its slot gets marked as self, which
  // keeps send_packet from queueing to it.
  if (sender == n.own_address) {
    // Only this copy sends from its own port.
    if (from.port != n.carrier->own_endpoint().port) {
      ++n.counts.dropped_wrong_sender;
      return;
    }
    register_self(sender, from);
  }
  // Looked up only after register_self, whose re-sort may have moved the slots.
  const int32_t known = find_connection(sender);
  // A known address has to keep coming from the endpoint it was registered with.
  if (known >= 0 && !(n.connections[known].endpoint == from)) {
    ++n.counts.dropped_wrong_sender;
    return;
  }
  // receive_packet also sets this time, but not when the pool is empty; the sender still counts as
  // heard then.
  if (known >= 0) update_connection_time(known);
  const int32_t index = known >= 0 ? known : register_connection(sender, from);
  // Negative only when the sender is new and the table is full.
  if (index < 0) {
    ++n.counts.dropped_no_slot;
    return;
  }
  receive_packet(index, datagram + CARRIER_HEADER_BYTES, length - CARRIER_HEADER_BYTES);
}

}  // namespace

// Address 0x01020304 with port 0x1F40 gives node 01 02 03 04 1F 40.
IpxAddress ipx_address_of(const DatagramEndpoint& endpoint) {
  IpxAddress address;
  for (int i = 0; i < 4; ++i) address.node[i] = static_cast<uint8_t>(endpoint.address >> (24 - 8 * i));
  address.node[4] = static_cast<uint8_t>(endpoint.port >> 8);
  address.node[5] = static_cast<uint8_t>(endpoint.port);
  return address;
}

void write_carrier_header(uint8_t* datagram, int32_t socket_number, const IpxAddress& sender) {
  std::memcpy(datagram, CARRIER_MARK, sizeof CARRIER_MARK);
  datagram[4] = static_cast<uint8_t>(socket_number);
  datagram[5] = static_cast<uint8_t>(socket_number >> 8);
  std::memcpy(datagram + 6, sender.network, sizeof sender.network);
  std::memcpy(datagram + 10, sender.node, sizeof sender.node);
}

// Takes ownership. A carrier set before installation is kept, because ipx_installed makes one only
// when there is none.
void use_network_carrier(std::unique_ptr<DatagramCarrier> carrier) {
  net().carrier = std::move(carrier);
}

int32_t ipx_installed() {
  if (!net().carrier) net().carrier = carrier_from_preferences();
  return net().carrier ? 1 : 0;
}

int32_t install_network() {
  NetworkTransport& n = net();
  n.network = NETWORK_NONE;
  if (!ipx_installed()) return 0;
  // Set before the socket is opened, since initialise_network stops with a fatal error on any
  // other value.
  n.network = NETWORK_IPX;
  free_all_connections();
  if (n.open_socket_number) n.carrier->close();
  mark_socket_open(n, 0);
  // Installing can happen repeatedly, but the exit routine is registered once.
  if (!exit_registered) {
    exit_registered = true;
    register_exit(remove_network);
  }
  return initialise_network();
}

int32_t initialise_network() {
  NetworkTransport& n = net();
  if (n.network != NETWORK_IPX) VREL_FATAL("Initialise No Network");
  // Does nothing unless this very number is the one open.
  close_socket(n.socket_number);
  if (ipx_open_socket(n.socket_number)) return 1;
  // No sockets, no transport: every queue operation is refused from here.
  debug_log("network: socket %d cannot be opened", n.socket_number);
  n.network = NETWORK_NONE;
  return 0;
}

void remove_network() {
  NetworkTransport& n = net();
  // Packets still queued are discarded here, not sent.
  clear_network_queues();
  if (n.open_socket_number && n.carrier) n.carrier->close();
  mark_socket_open(n, 0);
}

int32_t ipx_open_socket(int32_t number) {
  NetworkTransport& n = net();
  if (number < LOWEST_SOCKET_NUMBER || number > HIGHEST_SOCKET_NUMBER)
    VREL_FATAL("IPX Socket number RESERVED");
  // Cleared first, so a failed open leaves no socket marked as open.
  mark_socket_open(n, 0);
  if (!n.carrier || !n.carrier->open(static_cast<uint16_t>(number))) return 0;
  mark_socket_open(n, number);
  // Read after opening, when the carrier has the endpoint it sends from.
  n.own_address = ipx_address_of(n.carrier->own_endpoint());
  return 1;
}

void open_socket(int32_t number) {
  if (net().network != NETWORK_IPX) return;
  close_socket(net().open_socket_number);
  ipx_open_socket(number);
}

// A number other than the open one is ignored, so a request for an earlier socket cannot close the
// current one.
void close_socket(int32_t number) {
  NetworkTransport& n = net();
  if (n.network != NETWORK_IPX || !n.open_socket_number || n.open_socket_number != number) return;
  n.carrier->close();
  mark_socket_open(n, 0);
}

int32_t base_socket_number() {
  int number = BASE_SOCKET_NUMBER;
  // The upper limit leaves room for the channel: base plus any channel up to HIGHEST_CHANNEL stays
  // within what ipx_open_socket accepts.
  if (!get_preferences_int("Network Socket", &number) || number < LOWEST_SOCKET_NUMBER ||
      number > HIGHEST_SOCKET_NUMBER - HIGHEST_CHANNEL)
    return BASE_SOCKET_NUMBER;
  return number;
}

// Only stores the number; initialise_network opens it.
void set_network_channel(int32_t channel) { net().socket_number = base_socket_number() + channel; }

void check_network() {
  if (net().network == NETWORK_IPX) ipx_check_status();
}

void ipx_check_status() {
  NetworkTransport& n = net();
  if (!n.open_socket_number) return;
  // One byte more than a datagram may carry tells a long one by its length
  // alone; the tail is never read.
  uint8_t datagram[CARRIER_DATAGRAM_BYTES + 1];
  // The limit keeps a steady stream of arrivals from holding up the sends below.
  for (int32_t read = 0; read < DATAGRAMS_PER_POLL; ++read) {
    DatagramEndpoint from;
    const int32_t length = n.carrier->receive(datagram, sizeof datagram, &from);
    if (length < 0) break;
    take_datagram(datagram, length, from);
  }
  for (Connection& slot : n.connections) {
    // Packets go out in the order they were queued.
    while (TransportPacket* packet = take_first_packet(slot.send_queue)) {
      send_datagram(packet, &slot.endpoint);
      free_network_packet(packet);
    }
  }
  while (TransportPacket* packet = take_first_packet(n.broadcast_packets)) {
    send_datagram(packet, nullptr);
    free_network_packet(packet);
  }
}

}  // namespace vrel
