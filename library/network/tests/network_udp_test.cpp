// Copies of the transport over real UDP sockets on the loopback: they find
// each other by broadcast and exchange datagrams. Nothing leaves 127/8.
#include <gtest/gtest.h>

#include "library/network/tests/network_nodes.h"

namespace vrel::test {
namespace {

UdpCarrierSettings loopback() {
  UdpCarrierSettings settings;
  settings.broadcast_address = LOOPBACK_BROADCAST;
  settings.own_address = LOOPBACK_ADDRESS;
  return settings;
}

// Polls every copy until `done` holds or half a second has gone.
template <typename Done>
bool poll_until(Nodes& nodes, Done done) {
  for (int i = 0; i < 500; ++i) {
    nodes.poll_all();
    if (done()) return true;
    usleep(1000);
  }
  return false;
}

// The carrier's next datagram, waiting up to half a second for it.
int32_t receive_within(DatagramCarrier& carrier, uint8_t* buffer, int32_t capacity,
                       DatagramEndpoint* from) {
  int32_t length = -1;
  for (int i = 0; i < 500 && length < 0; ++i, usleep(1000)) length = carrier.receive(buffer, capacity, from);
  return length;
}

TEST(Udp, ThreeCopiesOnOneMachineFindEachOtherAndTalk) {
  set_clock(1000);
  const int32_t socket = process_socket_number();
  Nodes nodes;
  for (int32_t k = 0; k < 3; ++k) nodes.add(make_udp_carrier(loopback()), socket);
  nodes.find_round();
  ASSERT_TRUE(poll_until(nodes, [&] {
    for (int32_t k = 0; k < 3; ++k) {
      nodes.select(k);
      if (count_nodes() != 2 || get_my_connection() < 0) return false;
    }
    return true;
  }));
  std::vector<std::string> expected = {nodes.own_node(0), nodes.own_node(1), nodes.own_node(2)};
  std::sort(expected.begin(), expected.end());
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(nodes.table(k), expected) << k;
  // Each node's address is the loopback and the port it sends from.
  nodes.select(0);
  EXPECT_EQ(nodes.own_node(0).substr(0, 8), "7f000001");

  for (int32_t k = 0; k < 3; ++k) nodes.received(k).clear();
  nodes.select(2);
  const std::string text(TRANSPORT_MESSAGE_BYTES, 'u');
  send_all_connections(reinterpret_cast<const uint8_t*>(text.data()), TRANSPORT_MESSAGE_BYTES);
  ASSERT_TRUE(poll_until(nodes, [&] { return nodes.received(0).size() == 1 && nodes.received(1).size() == 1; }));
  for (int32_t k = 0; k < 2; ++k) {
    EXPECT_EQ(nodes.received(k)[0].bytes, text);
    EXPECT_EQ(nodes.received(k)[0].sender, nodes.select(2).own_address);
  }
  EXPECT_TRUE(nodes.received(2).empty());
}

TEST(Udp, TheCarrierTellsTheTrueLengthOfALongDatagramAndKeepsItsPort) {
  const auto carrier = make_udp_carrier(loopback());
  const auto other = make_udp_carrier(loopback());
  const int32_t socket = process_socket_number(1);
  ASSERT_TRUE(carrier->open(static_cast<uint16_t>(socket)));
  ASSERT_TRUE(other->open(static_cast<uint16_t>(socket)));
  std::vector<uint8_t> big(3000, 7);
  ASSERT_TRUE(other->send(carrier->own_endpoint(), big.data(), 3000));
  uint8_t buffer[100];
  DatagramEndpoint from;
  EXPECT_EQ(receive_within(*carrier, buffer, 100, &from), 3000);
  EXPECT_EQ(from, other->own_endpoint());
  EXPECT_EQ(carrier->receive(buffer, 100, &from), -1);
  // Opened on another port, it keeps its own.
  const DatagramEndpoint before = carrier->own_endpoint();
  ASSERT_TRUE(carrier->open(static_cast<uint16_t>(process_socket_number(4))));
  EXPECT_EQ(carrier->own_endpoint(), before);
}

TEST(Udp, PeersAreParsedFromTheirPreference) {
  const auto peers = parse_datagram_peers("127.0.0.2:4700, 127.0.0.3 localhost:9 bad:port :1 x:0");
  ASSERT_EQ(peers.size(), 3u);
  EXPECT_EQ(peers[0], (DatagramEndpoint{0x7F000002, 4700}));
  EXPECT_EQ(peers[1], (DatagramEndpoint{0x7F000003, 0}));
  EXPECT_EQ(peers[2].port, 9);
  EXPECT_EQ(parse_datagram_address("300.1.1.1"), 0u);
}

TEST(Udp, ANamedPeerGetsEveryBroadcastWhereNoBroadcastReachesIt) {
  // The speaker's broadcasts go to its own port alone; the listener, on
  // another, hears them only as a named peer.
  const auto listener = make_udp_carrier(loopback());
  ASSERT_TRUE(listener->open(static_cast<uint16_t>(process_socket_number(2))));
  UdpCarrierSettings settings = loopback();
  settings.broadcast_address = LOOPBACK_ADDRESS;
  settings.peers = {listener->own_endpoint()};
  const auto speaker = make_udp_carrier(settings);
  ASSERT_TRUE(speaker->open(static_cast<uint16_t>(process_socket_number(3))));
  ASSERT_TRUE(speaker->broadcast(reinterpret_cast<const uint8_t*>("find"), 4));
  uint8_t buffer[16];
  DatagramEndpoint from;
  EXPECT_EQ(receive_within(*listener, buffer, 16, &from), 4);
  EXPECT_EQ(from, speaker->own_endpoint());
  usleep(10000);
  EXPECT_EQ(listener->receive(buffer, 16, &from), -1);
}

}  // namespace
}  // namespace vrel::test
