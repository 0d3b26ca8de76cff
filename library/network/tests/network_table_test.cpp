// The receive path against hostile datagrams, the table when full, the pool
// when empty, names, and the fatal reports.
#include <gtest/gtest.h>

#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/network/tests/network_nodes.h"
#include "library/os/application.h"

namespace vrel::test {
namespace {

// One real copy on a hub node, with the rest of the network played by datagrams injected by hand.
// The copy has no slot for itself until it broadcasts and reads its own datagram back, so until
// then all 16 slots are open to strangers.
class Table : public ::testing::Test {
 protected:
  void SetUp() override {
    set_clock(2000);
    me = nodes.add(hub, 0x0A000010);
    own = nodes.select(me).carrier->own_endpoint();
  }
  // A datagram before this copy from `from`, then a poll.
  void arrive(const DatagramEndpoint& from, const std::vector<uint8_t>& bytes) {
    // Goes straight to this copy's endpoint, so a test can make the sender address in the header
    // and the endpoint it comes from disagree.
    hub.inject(own, from, bytes.data(), static_cast<int32_t>(bytes.size()));
    nodes.select(me);
    check_network();
    do_network_receive();
  }
  DatagramHub hub;
  Nodes nodes;
  int32_t me = 0;
  DatagramEndpoint own;
};

// An endpoint that no copy here has. Port 5000 is 0x1388, so stranger 1 has the node 0a0001011388,
// and strangers sort in the order of k.
DatagramEndpoint stranger(int32_t k) { return {0x0A000100u + static_cast<uint32_t>(k), 5000}; }

TEST_F(Table, HostileDatagramsAreDroppedAndCountedAndNothingElseHappens) {
  const DatagramEndpoint a = stranger(1);
  const IpxAddress a_address = ipx_address_of(a);
  arrive(a, datagram_from(a_address, "first"));
  ASSERT_EQ(count_nodes(), 1);
  IpxAddress other_network = ipx_address_of(stranger(2));
  // Over UDP the network number is 0, so a 1 here names another network although the node is the
  // sender's own.
  other_network.network[3] = 1;
  std::vector<uint8_t> bad_mark = datagram_from(ipx_address_of(stranger(3)), "x");
  bad_mark[0] = 'X';
  std::vector<uint8_t> new_version = datagram_from(ipx_address_of(stranger(3)), "x");
  new_version[3] = 2;
  struct Case {
    const char* name;
    DatagramEndpoint from;
    std::vector<uint8_t> bytes;
    // The one counter the case must raise, held as a pointer to member so that a single loop can
    // check them all.
    int32_t NetworkCounts::*count;
  };
  // The cases claim senders without a slot, except the one that borrows the address of a; letting
  // such a datagram in would show as a new row in the table.
  const Case cases[] = {
      {"empty", stranger(3), {}, &NetworkCounts::dropped_short},
      {"half a header", stranger(3), std::vector<uint8_t>(9, 'V'), &NetworkCounts::dropped_short},
      {"a header alone", stranger(3), datagram_from(ipx_address_of(stranger(3)), ""),
       &NetworkCounts::dropped_short},
      {"one byte too long", stranger(3),
       datagram_from(ipx_address_of(stranger(3)), std::string(TRANSPORT_MESSAGE_BYTES + 1, 'L')),
       &NetworkCounts::dropped_long},
      {"much too long", stranger(3),
       datagram_from(ipx_address_of(stranger(3)), std::string(5000, 'L')),
       &NetworkCounts::dropped_long},
      {"not our mark", stranger(3), bad_mark, &NetworkCounts::dropped_bad_header},
      {"another version", stranger(3), new_version, &NetworkCounts::dropped_bad_header},
      {"another socket", stranger(3), datagram_from(ipx_address_of(stranger(3)), "x", 4663),
       &NetworkCounts::ignored_elsewhere},
      {"another network", stranger(2), datagram_from(other_network, "x"),
       &NetworkCounts::ignored_elsewhere},
      {"a known address from elsewhere", stranger(4), datagram_from(a_address, "spoof"),
       &NetworkCounts::dropped_wrong_sender},
      {"this copy's address from another port", {own.address, 1},
       datagram_from(network_transport().own_address, "spoof"),
       &NetworkCounts::dropped_wrong_sender},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken by value, since network_counts returns a reference to counters that go on changing.
    const NetworkCounts before = network_counts();
    const auto table = nodes.table(me);
    arrive(c.from, c.bytes);
    EXPECT_EQ(network_counts().*c.count, before.*c.count + 1);
    EXPECT_EQ(network_counts().datagrams_received, before.datagrams_received + 1);
    EXPECT_EQ(nodes.table(me), table);
    // The last case bears this copy's own address while it has no slot yet. It must not pass for
    // the copy's own broadcast coming back, which would register it as self.
    EXPECT_EQ(get_my_connection(), -1);
    EXPECT_EQ(nodes.received(me).size(), 1u);
  }
  // The true length is kept; the rest of the payload holds nothing old.
  arrive(a, datagram_from(a_address, "ab"));
  ASSERT_EQ(nodes.received(me).size(), 2u);
  EXPECT_EQ(nodes.received(me)[1].bytes, "ab");
}

TEST_F(Table, AReceivedPacketHoldsItsTrueLengthAndZerosBeyond) {
  const DatagramEndpoint a = stranger(1);
  // Fills a packet's payload with F and hands it on, which gives the packet back to the pool for
  // the next datagram to reuse.
  arrive(a, datagram_from(ipx_address_of(a), std::string(TRANSPORT_MESSAGE_BYTES, 'F')));
  // Not sent through arrive, which would also hand the packet on; it has to stay in the received
  // queue to be looked at.
  hub.inject(own, a, datagram_from(ipx_address_of(a), "abc").data(), CARRIER_HEADER_BYTES + 3);
  nodes.select(me);
  check_network();
  const TransportPacket* last = network_transport().received_packets.last;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->length, 3);
  EXPECT_EQ(last->receive_time, 2000);
  for (int32_t i = 3; i < TRANSPORT_PAYLOAD_BYTES; ++i) ASSERT_EQ(last->payload[i], 0) << i;
}

TEST_F(Table, ASeventeenthAddressIsDroppedWhileAllSixteenAreTaken) {
  for (int32_t k = 0; k < MAX_CONNECTIONS; ++k)
    arrive(stranger(k), datagram_from(ipx_address_of(stranger(k)), "hi"));
  ASSERT_EQ(count_nodes(), MAX_CONNECTIONS);
  const auto table = nodes.table(me);
  arrive(stranger(16), datagram_from(ipx_address_of(stranger(16)), "hi"));
  EXPECT_EQ(network_counts().dropped_no_slot, 1);
  EXPECT_EQ(nodes.table(me), table);
  EXPECT_EQ(nodes.received(me).size(), 16u);
  // This copy's own broadcast finds no room either, and is dropped too.
  broadcast_packet(reinterpret_cast<const uint8_t*>("me"), 2);
  check_network();
  // Two polls, as the broadcast has to go out before it can come back and be refused.
  check_network();
  EXPECT_EQ(get_my_connection(), -1);
  EXPECT_EQ(network_counts().dropped_no_slot, 2);
  // Once one is purged the newcomer gets in.
  set_clock(9000);
  // Starts at 1, so slot 0 alone keeps its time of 2000: 7000 ticks of silence against the 4000
  // allowed.
  for (int32_t i = 1; i < MAX_CONNECTIONS; ++i) update_connection_time(i);
  purge_old_connections(4000);
  arrive(stranger(16), datagram_from(ipx_address_of(stranger(16)), "hi"));
  EXPECT_EQ(count_nodes(), MAX_CONNECTIONS);
  EXPECT_EQ(nodes.received(me).size(), 17u);
}

TEST_F(Table, OnePollReadsABoundedNumberOfDatagrams) {
  const std::vector<uint8_t> bytes = datagram_from(ipx_address_of(stranger(1)), "flood");
  // 300 in all: 256 are read in the first poll and 44 in the second. Nothing is handed on in
  // between, and 300 still fit the pool of 500.
  for (int32_t i = 0; i < DATAGRAMS_PER_POLL + 44; ++i)
    hub.inject(own, stranger(1), bytes.data(), static_cast<int32_t>(bytes.size()));
  nodes.select(me);
  check_network();
  EXPECT_EQ(network_counts().datagrams_received, DATAGRAMS_PER_POLL);
  check_network();
  EXPECT_EQ(network_counts().datagrams_received, DATAGRAMS_PER_POLL + 44);
}

TEST_F(Table, WithThePoolEmptySendsAndReceivesAreLostQuietly) {
  const DatagramEndpoint a = stranger(1);
  arrive(a, datagram_from(ipx_address_of(a), "hi"));
  nodes.received(me).clear();
  std::vector<TransportPacket*> taken;
  while (TransportPacket* p = get_network_packet()) taken.push_back(p);
  EXPECT_EQ(taken.size(), static_cast<size_t>(TRANSPORT_POOL_PACKETS));
  send_packet(0, reinterpret_cast<const uint8_t*>("x"), 1);
  broadcast_packet(reinterpret_cast<const uint8_t*>("x"), 1);
  arrive(a, datagram_from(ipx_address_of(a), "lost"));
  // One for the send, one for the broadcast and one for the datagram that was read with no packet
  // to hold it.
  EXPECT_EQ(network_counts().lost_pool_empty, 3);
  EXPECT_EQ(broadcast_packets_waiting(), 0);
  EXPECT_TRUE(nodes.received(me).empty());
  // Given back, they serve again, and no new ones are made.
  for (TransportPacket* p : taken) free_network_packet(p);
  arrive(a, datagram_from(ipx_address_of(a), "back"));
  ASSERT_EQ(nodes.received(me).size(), 1u);
  EXPECT_EQ(network_transport().packets_made, TRANSPORT_POOL_PACKETS);
}

TEST_F(Table, QueuesRefuseLengthsADatagramCannotCarry) {
  const DatagramEndpoint a = stranger(1);
  arrive(a, datagram_from(ipx_address_of(a), "hi"));
  const std::string big(TRANSPORT_MESSAGE_BYTES + 1, 'b');
  const auto* bytes = reinterpret_cast<const uint8_t*>(big.data());
  // The text has only 547 bytes, so the length of 648 must be refused before anything is copied.
  for (int32_t length : {-1, 0, TRANSPORT_MESSAGE_BYTES + 1, TRANSPORT_PAYLOAD_BYTES + 100}) {
    send_packet(0, bytes, length);
    broadcast_packet(bytes, length);
    receive_packet(0, bytes, length);
  }
  EXPECT_EQ(network_transport().connections[0].send_queue.first, nullptr);
  EXPECT_EQ(broadcast_packets_waiting(), 0);
  EXPECT_EQ(network_transport().received_packets.first, nullptr);
  // The longest length allowed, 546, is queued and goes out on the next poll, so the count of 1
  // below is this datagram alone.
  send_packet(0, bytes, TRANSPORT_MESSAGE_BYTES);
  check_network();
  EXPECT_EQ(network_counts().datagrams_sent, 1);
}

TEST_F(Table, NamesAndTheirHexFallback) {
  arrive(stranger(1), datagram_from(ipx_address_of(stranger(1)), "hi"));
  arrive(stranger(2), datagram_from(ipx_address_of(stranger(2)), "hi"));
  EXPECT_FALSE(does_connection_have_name(0));
  // This pointer is kept over the next call: with one buffer shared by the slots, the first text
  // would read as the second.
  const char* first = get_connection_name(0);
  const char* second = get_connection_name(1);
  // Each slot's text stands on its own.
  EXPECT_STREQ(first, "0a0001011388");
  EXPECT_STREQ(second, "0a0001021388");
  set_connection_name(0, "PILOT");
  EXPECT_TRUE(does_connection_have_name(0));
  EXPECT_STREQ(get_connection_name(0), "PILOT");
  set_connection_name(0, "");
  EXPECT_FALSE(does_connection_have_name(0));
  set_connection_name(5, "NOBODY");
  EXPECT_FALSE(does_connection_have_name(5));
  // An index out of range gives an empty text, not null, so the caller can still print it.
  EXPECT_STREQ(get_connection_name(99), "");
  EXPECT_EQ(is_connection_valid(-1), 0);
  EXPECT_EQ(get_connection_address(16), IpxAddress{});
}

// A routine that, as the message layer does, flushes and drops a peer while
// packets are being handed on, and asks for more, which waits.
void flush_and_drop(const TransportPacket* packet) {
  // Recorded first, because record_received looks up the sender by its slot, which the last line
  // may free.
  record_received(packet);
  check_network();
  // Already inside do_network_receive, so this call hands on nothing; what the poll just read
  // waits for the next outer call.
  do_network_receive();
  // Of the texts injected only "drop" has 4 bytes, so its sender goes while a2 is still waiting to
  // be handed on.
  if (packet->length == 4) unregister_connection(packet->peer_index);
}

TEST_F(Table, ARoutineMayPollAndDropPeersWhileItIsHandedPackets) {
  register_network_receive(flush_and_drop);
  const DatagramEndpoint a = stranger(1), b = stranger(2);
  for (const char* text : {"a1", "drop", "a2"})
    hub.inject(own, a, datagram_from(ipx_address_of(a), text).data(),
               CARRIER_HEADER_BYTES + static_cast<int32_t>(std::strlen(text)));
  hub.inject(own, b, datagram_from(ipx_address_of(b), "b1").data(), CARRIER_HEADER_BYTES + 2);
  nodes.select(me);
  check_network();
  // Injected after the poll, so it is first read by the check_network inside the routine, while a1
  // is being handed on.
  hub.inject(own, b, datagram_from(ipx_address_of(b), "b2").data(), CARRIER_HEADER_BYTES + 2);
  do_network_receive();
  // a2 went with its sender; b2, read inside the routine, waits its turn.
  std::vector<std::string> texts;
  for (const Received& r : nodes.received(me)) texts.push_back(r.bytes);
  EXPECT_EQ(texts, (std::vector<std::string>{"a1", "drop", "b1"}));
  do_network_receive();
  ASSERT_EQ(nodes.received(me).size(), 4u);
  EXPECT_EQ(nodes.received(me)[3].bytes, "b2");
  EXPECT_EQ(nodes.received(me)[3].sender, ipx_address_of(b));
  EXPECT_EQ(count_nodes(), 1);
}

TEST_F(Table, WithoutATransportEveryQueueIsRefused) {
  remove_network();
  network_transport().network = NETWORK_NONE;
  broadcast_packet(reinterpret_cast<const uint8_t*>("x"), 1);
  check_network();
  EXPECT_EQ(broadcast_packets_waiting(), 0);
  EXPECT_EQ(network_counts().datagrams_sent, 0);
}

TEST_F(Table, SocketNumbersOutsideTheRangeAndInitialisingWithoutATransportAreFatal) {
  install_debug_log();
  for (int32_t number : {LOWEST_SOCKET_NUMBER - 1, HIGHEST_SOCKET_NUMBER + 1}) {
    // The statement runs in a child process, so the fatal exit and its code 10 can be checked
    // while this process goes on.
    EXPECT_EXIT(ipx_open_socket(number), ::testing::ExitedWithCode(10),
                "IPX Socket number RESERVED");
  }
  network_transport().network = NETWORK_NONE;
  EXPECT_EXIT(initialise_network(), ::testing::ExitedWithCode(10), "Initialise No Network");
}

TEST_F(Table, AChannelChangeMovesTheSockets) {
  set_network_channel(3);
  EXPECT_EQ(network_transport().socket_number, BASE_SOCKET_NUMBER + 3);
  // socket_number is the number chosen and open_socket_number the one open; after this call both
  // are 4661 + 3 = 4664, in place of the fixture's 4662.
  EXPECT_EQ(initialise_network(), 1);
  EXPECT_EQ(network_transport().open_socket_number, BASE_SOCKET_NUMBER + 3);
  // What is sent on the old socket no longer arrives.
  arrive(stranger(1), datagram_from(ipx_address_of(stranger(1)), "old"));
  // The header names 4662, the default of datagram_from. That number decides, as the datagram did
  // reach this copy's endpoint.
  EXPECT_EQ(network_counts().ignored_elsewhere, 1);
  arrive(stranger(1), datagram_from(ipx_address_of(stranger(1)), "new", BASE_SOCKET_NUMBER + 3));
  EXPECT_EQ(nodes.received(me).size(), 1u);
  close_socket(BASE_SOCKET_NUMBER + 3);
  EXPECT_EQ(network_transport().open_socket_number, 0);
}

// The other copies count on this one's answers while its socket is open:
// a window in the background must not stop the program then.
TEST_F(Table, AnOpenSocketKeepsTheProgramRunningWhileItsWindowIsInTheBackground) {
  // A global outside the fixture, so it is put back to 1 near the end; only EXPECT checks are
  // used, so that line is reached even when one fails.
  application_active = 0;
  EXPECT_EQ(application_stopped(), 0);
  close_socket(network_transport().open_socket_number);
  // Both conditions are needed to stop: a window in the background and no open socket.
  EXPECT_EQ(application_stopped(), 1);
  EXPECT_EQ(initialise_network(), 1);
  EXPECT_EQ(application_stopped(), 0);
  remove_network();
  EXPECT_EQ(application_stopped(), 1);
  application_active = 1;
  EXPECT_EQ(application_stopped(), 0);
}

TEST_F(Table, TheSocketPreferenceMovesEveryChannelWhileAllOfThemFitTheRange) {
  struct Case {
    const char* value;
    int32_t base;
  };
  // A base needs room for channel 10: 32758 + 10 is 32768, the highest number allowed, while 32759
  // would need 32769 and falls back to 4661.
  const Case cases[] = {
      {"20000", 20000},
      {"3072", LOWEST_SOCKET_NUMBER},
      {"32758", HIGHEST_SOCKET_NUMBER - HIGHEST_CHANNEL},
      {"32759", BASE_SOCKET_NUMBER},  // channel 10 would be past the range
      {"3071", BASE_SOCKET_NUMBER},
      {"-5", BASE_SOCKET_NUMBER},
      {"port", BASE_SOCKET_NUMBER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    set_preferences_string("Network Socket", c.value);
    EXPECT_EQ(base_socket_number(), c.base);
    set_network_channel(HIGHEST_CHANNEL);
    EXPECT_EQ(network_transport().socket_number, c.base + HIGHEST_CHANNEL);
  }
  // Cleared so that later tests get the default socket again.
  set_preferences_string("Network Socket", "");
  set_network_channel(0);
  EXPECT_EQ(network_transport().socket_number, BASE_SOCKET_NUMBER);
}

}  // namespace
}  // namespace vrel::test
