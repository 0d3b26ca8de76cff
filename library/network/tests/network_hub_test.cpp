// Copies of the transport meeting over the in-process hub: discovery, the
// table's order, joining and leaving, purging, losses and delays.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "library/network/tests/network_nodes.h"

namespace vrel::test {
namespace {

// Virtual addresses given in an order that is not the sort order, some of
// them shared (copies on one machine, told apart by their ports).
uint32_t node_address(int32_t k) {
  // Nodes 0 and 2 share one address and nodes 1 and 5 another, so only the port in the last two
  // node bytes tells them apart.
  static const uint32_t hosts[] = {0xC0A80107, 0x0A000002, 0xC0A80107, 0x0A000001,
                                   0xFE000001, 0x0A000002, 0x01020304, 0xC0A80101};
  // From the ninth node on the address goes up by one: node 11 gets 0x0A000001 + 1 = 0x0A000002,
  // which nodes 1 and 5 have as well.
  return hosts[k % 8] + static_cast<uint32_t>(k / 8);
}

class Hub : public ::testing::Test {
 protected:
  void SetUp() override { set_clock(1000); }
  // Declared before nodes, so destroyed after them: the destructor of Nodes still calls
  // remove_network on copies whose carriers this hub made.
  DatagramHub hub{7};
  Nodes nodes;
};

TEST_F(Hub, EveryCopyFindsEveryOtherAndNumbersThemAlike) {
  for (int32_t count : {2, 4, 16}) {
    SCOPED_TRACE(count);
    DatagramHub hub_of_count(3);
    Nodes group;
    for (int32_t k = 0; k < count; ++k) group.add(hub_of_count, node_address(k));
    group.find_round();
    // Lower-case hex texts of one width sort just as the bytes they stand for, so sorting them
    // gives the slot order the tables must show.
    std::vector<std::string> expected;
    for (int32_t k = 0; k < count; ++k) expected.push_back(group.own_node(k));
    std::sort(expected.begin(), expected.end());
    for (int32_t k = 0; k < count; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(group.table(k), expected);
      group.select(k);
      // The copy itself is not counted, though its own broadcast came back and gave it a slot:
      // with 16 copies this is 15 and the table is full.
      EXPECT_EQ(count_nodes(), count - 1);
      const int32_t me = get_my_connection();
      ASSERT_GE(me, 0);
      EXPECT_EQ(get_connection_name(me), group.own_node(k));
      // Each find arrived once, its own included, under its sender's slot.
      std::set<std::string> finds;
      for (const Received& r : group.received(k)) {
        EXPECT_EQ(r.bytes.substr(0, 5), "find ");
        const int32_t sender = std::stoi(r.bytes.substr(5));
        EXPECT_EQ(node_text(r.sender), group.own_node(sender));
        finds.insert(r.bytes);
      }
      EXPECT_EQ(finds.size(), static_cast<size_t>(count));
      EXPECT_EQ(group.received(k).size(), static_cast<size_t>(count));
    }
  }
}

TEST_F(Hub, UnicastGoesToTheSlotAndNeverToSelf) {
  for (int32_t k = 0; k < 4; ++k) nodes.add(hub, node_address(k));
  nodes.find_round();
  for (int32_t k = 0; k < 4; ++k) nodes.received(k).clear();
  nodes.select(1);
  const std::string hello = "hello";
  const auto* bytes = reinterpret_cast<const uint8_t*>(hello.data());
  // Skips this copy's own slot. The three sends below name that slot and the indexes just outside
  // 0 to 15, and must queue nothing.
  send_all_connections(bytes, 5);
  send_packet(get_my_connection(), bytes, 5);
  send_packet(16, bytes, 5);
  send_packet(-1, bytes, 5);
  EXPECT_EQ(network_counts().datagrams_sent, 1);  // its find only so far
  nodes.poll_all();
  // Node 0 is polled before node 1 has sent, so it can only read the message on this second pass.
  nodes.poll_all();
  for (int32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    nodes.select(k);
    const size_t expected = k == 1 ? 0 : 1;
    ASSERT_EQ(nodes.received(k).size(), expected);
    if (expected) {
      EXPECT_EQ(nodes.received(k)[0].bytes, hello);
      EXPECT_EQ(get_connection_name(nodes.received(k)[0].peer_index), nodes.own_node(1));
    }
  }
}

TEST_F(Hub, ANewFirstNodeMovesTheOthersDownUnlessSortingIsOff) {
  nodes.add(hub, 0x0A000005);
  nodes.add(hub, 0x0A000009);
  nodes.find_round();
  nodes.select(0);
  ASSERT_EQ(get_my_connection(), 0);
  // In flight the numbers hold: a newcomer takes the lowest free slot.
  set_sort_connections(0);
  nodes.add(hub, 0x0A000001);
  nodes.find_round();
  nodes.select(0);
  EXPECT_EQ(nodes.table(0), (std::vector<std::string>{nodes.own_node(0), nodes.own_node(1),
                                                      nodes.own_node(2)}));
  EXPECT_EQ(get_my_connection(), 0);
  // Turning sorting on re-sorts at once, without a poll: the arrival order 05, 09, 01 becomes 01,
  // 05, 09, and this copy goes from slot 0 to slot 1.
  set_sort_connections(1);
  EXPECT_EQ(nodes.table(0), (std::vector<std::string>{nodes.own_node(2), nodes.own_node(0),
                                                      nodes.own_node(1)}));
  EXPECT_EQ(get_my_connection(), 1);
}

TEST_F(Hub, PacketsWaitingToBeHandedOnFollowTheirSenderWhenTheTableMoves) {
  nodes.add(hub, 0x0A000005);
  const int32_t later = nodes.add(hub, 0x0A000009);
  nodes.find_round();
  const int32_t first = nodes.add(hub, 0x0A000001);
  nodes.received(0).clear();
  // Node 0 reads the later node's datagram, then the newcomer's, which sorts
  // first and moves the later one down, in one poll.
  for (int32_t k : {later, first}) {
    nodes.select(k);
    const std::string text = "from " + std::to_string(k);
    broadcast_packet(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    check_network();
  }
  nodes.select(0);
  // The later node's packet is queued under slot 1. The newcomer then takes slot 0, this copy goes
  // to 1 and the later node to 2, so the queued index must become 2; left at 1 it would name this
  // copy as the sender.
  check_network();
  do_network_receive();
  ASSERT_EQ(nodes.received(0).size(), 2u);
  for (const Received& r : nodes.received(0)) {
    const int32_t k = std::stoi(r.bytes.substr(5));
    EXPECT_EQ(get_connection_name(r.peer_index), nodes.own_node(k)) << r.bytes;
  }
}

TEST_F(Hub, ASilentCopyIsPurgedAfterMoreThanTheTicksGiven) {
  for (int32_t k = 0; k < 3; ++k) nodes.add(hub, node_address(k));
  nodes.find_round();
  // Node 2 leaves without a word; the others go on hearing each other.
  nodes.select(2);
  remove_network();
  const std::string leaving = nodes.own_node(2);
  set_clock(5000);
  for (int32_t k = 0; k < 2; ++k) {
    nodes.select(k);
    broadcast_packet(reinterpret_cast<const uint8_t*>("x"), 1);
  }
  nodes.poll_all();
  nodes.poll_all();
  nodes.select(0);
  // Node 2 was last heard at 1000 and the clock reads 5000, a silence of 4000: not more than the
  // 4000 given here, but more than the 3999 given next.
  purge_old_connections(4000);
  EXPECT_EQ(count_nodes(), 2) << "silent for exactly 4000 ticks: kept";
  purge_old_connections(3999);
  EXPECT_EQ(count_nodes(), 1);
  const auto table = nodes.table(0);
  EXPECT_EQ(std::count(table.begin(), table.end(), leaving), 0);
  EXPECT_EQ(table.size(), 2u);
  // Refreshed by hand it is kept, as the lobby does with ready players.
  nodes.select(1);
  set_clock(9000);
  // Without this, node 2, last heard by node 1 at 1000, would be 8000 ticks silent and go. The
  // loop takes in free slots and the copy's own as well.
  for (int32_t i = 0; i < MAX_CONNECTIONS; ++i) update_connection_time(i);
  purge_old_connections(4000);
  EXPECT_EQ(count_nodes(), 2);
}

TEST_F(Hub, ACopyThatComesBackTakesItsSlotAgain) {
  for (int32_t k = 0; k < 3; ++k) nodes.add(hub, node_address(k));
  nodes.find_round();
  nodes.select(1);
  remove_network();
  EXPECT_EQ(count_nodes(), 0);
  EXPECT_EQ(install_network(), 1);
  nodes.find_round();
  for (int32_t k = 0; k < 3; ++k) {
    nodes.select(k);
    EXPECT_EQ(count_nodes(), 2) << k;
  }
  EXPECT_EQ(nodes.table(0), nodes.table(1));
}

TEST(HubLosses, LossesDelaysAndOvertakingStillFindEveryoneAlikeForOneSeed) {
  set_clock(1000);
  // Only EXPECT checks are used inside, since a failed ASSERT returns without a value and this
  // lambda has to return one.
  auto run = [](uint32_t seed) -> std::pair<int32_t, std::vector<std::string>> {
    DatagramHub hub(seed);
    hub.set_loss(8192);  // a quarter
    hub.set_delay(0, 30);
    Nodes nodes;
    for (int32_t k = 0; k < 16; ++k) nodes.add(hub, node_address(k));
    // A round moves the hub on by 3 times 10, so a datagram held back for 30 is read in a later
    // round; twenty rounds also make up for the losses.
    for (int round = 0; round < 20; ++round) nodes.find_round(&hub);
    EXPECT_GT(hub.datagrams_lost(), 0);
    std::vector<std::string> handed_on;
    for (int32_t k = 0; k < 16; ++k) {
      SCOPED_TRACE(k);
      nodes.select(k);
      EXPECT_EQ(count_nodes(), 15);
      EXPECT_EQ(nodes.table(k), nodes.table(0));
      // Whatever arrived, arrived whole and under its sender.
      nodes.select(k);
      for (const Received& r : nodes.received(k)) {
        EXPECT_EQ(r.bytes.substr(0, 5), "find ");
        if (r.bytes.size() > 5) {
          EXPECT_EQ(node_text(r.sender), nodes.own_node(std::stoi(r.bytes.substr(5))));
        }
        handed_on.push_back(r.bytes);
      }
      // Marks where one node's texts end, so that the same text moving to a neighbour gives a
      // different list.
      handed_on.push_back("|");
    }
    return std::pair(hub.datagrams_lost(), handed_on);
  };
  const auto first = run(7);
  EXPECT_EQ(run(7), first);
  // Only the texts are compared, as two seeds may well lose the same number of datagrams.
  EXPECT_NE(run(8).second, first.second);
}

}  // namespace
}  // namespace vrel::test
