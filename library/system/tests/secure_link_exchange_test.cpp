// Two ends of the link in one process, each on a cooperative thread of its
// own, exchanging a frame each way per round as a two-player flight does,
// over a line that loses, damages, cuts, doubles and reorders bursts. Every
// frame must arrive once, whole and in order.
#include <gtest/gtest.h>

#include <vector>

#include "library/system/tests/link_ends.h"
#include "library/system/threads.h"

namespace vrel {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t ROUNDS = 400;

struct End : test::LinkEnd {
  std::vector<Bytes> received;
  int32_t failures = 0;
  int32_t done = 0;
};
End ends[2];

// Both sides know every frame's length, as the game's packets have theirs.
Bytes payload(int side, int round) {
  Bytes p(static_cast<std::size_t>(1 + (round * 37 + side * 11) % 200));
  for (std::size_t i = 0; i < p.size(); ++i) {
    p[i] = static_cast<uint8_t>(round * 7 + static_cast<int>(i) * 13 + side);
  }
  return p;
}

void run_end(int side) {
  End& end = ends[side];
  for (int round = 0; round < ROUNDS; ++round) {
    const Bytes mine = payload(side, round);
    tx_secure(end.link, mine.data(), static_cast<int32_t>(mine.size()));
    Bytes theirs(payload(1 - side, round).size());
    // A caller that gives up after ten faults may ask again: the link keeps
    // its place. The test counts how often that was needed.
    while (rx_secure(end.link, theirs.data(), static_cast<int32_t>(theirs.size()), 1) !=
           RX_SECURE_RECEIVED) {
      if (++end.failures > 50) return;

    }
    end.received.push_back(theirs);
  }
  end.done = 1;
  // The partner may still ask for this end's last frames: it is answered
  // while this end waits for a frame that never comes.
  while (!ends[1 - side].done && ends[1 - side].failures <= 50) {
    uint8_t none[1];
    rx_secure(end.link, none, 1, 1);
  }
}

void exchange(const test::LineFaults& a_to_b, const test::LineFaults& b_to_a) {
  set_timer_virtual(true);
  create_system_thread();
  ends[0].faults = a_to_b;
  ends[1].faults = b_to_a;
  test::join_link_ends(ends[0], ends[1], 20);
  create_thread("Partner", [] { run_end(1); });
  run_end(0);
}

void expect_every_frame_once_in_order() {
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    ASSERT_EQ(ends[side].done, 1);
    ASSERT_EQ(ends[side].received.size(), static_cast<std::size_t>(ROUNDS));
    for (int round = 0; round < ROUNDS; ++round) {
      ASSERT_EQ(ends[side].received[round], payload(1 - side, round)) << "round " << round;
    }
  }
}

TEST(SecureLinkExchange, AClearLineCarriesEveryFrameWithoutAFault) {
  exchange(test::LineFaults{1, 0, 0, 0, 0, 0}, test::LineFaults{2, 0, 0, 0, 0, 0});
  expect_every_frame_once_in_order();
  for (const End& end : ends) {
    EXPECT_EQ(end.link.counts.faults, 0);
    EXPECT_EQ(end.link.counts.frames_sent, ROUNDS);
  }
}

TEST(SecureLinkExchange, EveryFrameArrivesOnceInOrderThroughLossDamageDuplicatesAndReordering) {
  // Per burst: 4 % lost, 3 % hit in a byte, 2 % a byte short, 3 % doubled,
  // 3 % held back behind the next.
  exchange(test::LineFaults{12345, 4, 3, 2, 3, 3}, test::LineFaults{777, 4, 3, 2, 3, 3});
  expect_every_frame_once_in_order();
  for (const End& end : ends) {
    EXPECT_GT(end.faults.faults_made, 20);
    EXPECT_GT(end.link.counts.requests_answered, 0);
    EXPECT_GT(end.link.counts.faults, 0);
  }
}

}  // namespace
}  // namespace vrel
