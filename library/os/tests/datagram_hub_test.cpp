// The in-process hub: broadcasts reach every node open on the port, the
// sender too; unicast reaches one node; losses and delays follow the seed,
// and delayed datagrams overtake each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/os/datagrams.h"

namespace vrel {
namespace {

// Takes everything waiting, until receive gives a negative length. A length of 0 still counts as a
// datagram. The returned length may exceed the buffer, so texts read this way must fit in 64
// bytes.
std::vector<std::string> drain(DatagramCarrier& carrier) {
  std::vector<std::string> texts;
  uint8_t buffer[64];
  DatagramEndpoint from;
  for (int32_t length; (length = carrier.receive(buffer, sizeof buffer, &from)) >= 0;)
    texts.emplace_back(reinterpret_cast<char*>(buffer), static_cast<size_t>(length));
  return texts;
}

// A null endpoint means a broadcast to the port the carrier is open on.
void send_text(DatagramCarrier& carrier, const DatagramEndpoint* to, const std::string& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  if (to) {
    carrier.send(*to, bytes, static_cast<int32_t>(text.size()));
  } else {
    carrier.broadcast(bytes, static_cast<int32_t>(text.size()));
  }
}

TEST(DatagramHub, BroadcastsReachThePortAndUnicastOneNode) {
  DatagramHub hub;
  auto a = hub.attach(1), b = hub.attach(1), c = hub.attach(2), elsewhere = hub.attach(3);
  for (auto* node : {a.get(), b.get(), c.get()}) ASSERT_TRUE(node->open(4662));
  ASSERT_TRUE(elsewhere->open(4663));
  // Both were attached with 1 and opened on the same port; without distinct endpoints a unicast
  // could not single one out.
  EXPECT_NE(a->own_endpoint(), b->own_endpoint());
  send_text(*a, nullptr, "all");
  const DatagramEndpoint to_c = c->own_endpoint();
  send_text(*b, &to_c, "c only");
  EXPECT_EQ(drain(*a), std::vector<std::string>{"all"});
  EXPECT_EQ(drain(*b), std::vector<std::string>{"all"});
  EXPECT_EQ(drain(*c), (std::vector<std::string>{"all", "c only"}));
  EXPECT_TRUE(drain(*elsewhere).empty());
  // A closed node hears nothing and sends nothing.
  c->close();
  send_text(*a, nullptr, "again");
  EXPECT_FALSE(c->broadcast(reinterpret_cast<const uint8_t*>("x"), 1));
  EXPECT_TRUE(drain(*c).empty());
  // Copies are counted for each receiver: 3 for "all", 1 for "c only" and 2 for "again", as c is
  // closed by then. The refused broadcast adds nothing.
  EXPECT_EQ(hub.datagrams_sent(), 6);
}

TEST(DatagramHub, TheTrueLengthComesBackWhenTheBufferIsShort) {
  DatagramHub hub;
  auto a = hub.attach(1), b = hub.attach(2);
  a->open(4662);
  b->open(4662);
  const std::vector<uint8_t> big(300, 9);
  ASSERT_TRUE(a->send(b->own_endpoint(), big.data(), 300));
  uint8_t buffer[8];
  DatagramEndpoint from;
  // The result is the datagram's full 300 bytes though only 8 fit, so a caller can tell that it
  // was cut short.
  EXPECT_EQ(b->receive(buffer, sizeof buffer, &from), 300);
  EXPECT_EQ(from, a->own_endpoint());
}

TEST(DatagramHub, LossesAndDelaysFollowTheSeedAndDelayedDatagramsOvertake) {
  // Each run builds its own hub, so the arrivals depend on the seed alone and two runs with 5 can
  // be compared item by item.
  auto run = [](uint32_t seed) {
    DatagramHub hub(seed);
    hub.set_loss(16384);
    hub.set_delay(0, 20);
    auto a = hub.attach(1), b = hub.attach(2);
    a->open(4662);
    b->open(4662);
    const DatagramEndpoint to_b = b->own_endpoint();
    for (int i = 0; i < 200; ++i) send_text(*a, &to_b, std::to_string(i));
    std::vector<std::string> arrived;
    // 25 steps outlast the longest delay of 20, so whatever was not lost has arrived by the end
    // and the count below comes out exactly.
    for (int step = 0; step < 25; ++step) {
      hub.advance(1);
      for (const std::string& text : drain(*b)) arrived.push_back(text);
    }
    EXPECT_EQ(static_cast<int32_t>(arrived.size()), 200 - hub.datagrams_lost());
    // The limits leave room around 100 of 200, since the exact number of losses depends on the
    // seed.
    EXPECT_GT(hub.datagrams_lost(), 60);
    EXPECT_LT(hub.datagrams_lost(), 140);
    return arrived;
  };
  const std::vector<std::string> first = run(5);
  EXPECT_EQ(run(5), first);
  EXPECT_NE(run(6), first);
  bool overtaken = false;
  // The texts are the sending order, so a number smaller than the one before it was sent earlier
  // but arrived later.
  for (size_t i = 1; i < first.size(); ++i) overtaken |= std::stoi(first[i]) < std::stoi(first[i - 1]);
  EXPECT_TRUE(overtaken);
}

}  // namespace
}  // namespace vrel
