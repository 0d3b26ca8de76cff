// Two ends of the link in one process, each on a cooperative thread of its
// own, exchanging a frame each way per round as a two-player flight does,
// over a line that loses, damages, cuts, doubles and reorders bursts. Every
// frame must arrive once, whole and in order.
#include <gtest/gtest.h>

#include <vector>

#include "library/os/byte_pair.h"
#include "library/os/timer.h"
#include "library/system/secure_link.h"
#include "library/system/tests/link_faults.h"
#include "library/system/threads.h"

namespace vrel {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t ROUNDS = 400;  // and a closing round on a clear line

struct End {
  SerialComms comms{};
  SecureLink link{};
  test::LineFaults faults{};
  std::vector<Bytes> received;
  int32_t failures = 0;
  int32_t closing = 0;  // past the rounds: what this end sends is no longer hit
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
  for (int round = 0; round <= ROUNDS; ++round) {
    // The partner's last frame may still need asking for once this end is
    // through: the closing round keeps both ends answering.
    end.closing = round == ROUNDS;
    const Bytes mine = payload(side, round);
    tx_secure(end.link, mine.data(), static_cast<int32_t>(mine.size()));
    Bytes theirs(payload(1 - side, round).size());
    // A caller that gives up after ten faults may ask again: the link keeps
    // its place. The test counts how often that was needed.
    while (rx_secure(end.link, theirs.data(), static_cast<int32_t>(theirs.size()), 1) !=
           RX_SECURE_RECEIVED) {
      if (++end.failures > 50) return;



    }
    if (round < ROUNDS) end.received.push_back(theirs);
  }
  end.done = 1;
}

void exchange(const test::LineFaults& a_to_b, const test::LineFaults& b_to_a) {
  set_timer_virtual(true);
  create_system_thread();
  BytePortPair pair = open_byte_port_pair();
  BytePort* port[2] = {pair.a, pair.b};
  ends[0].faults = a_to_b;
  ends[1].faults = b_to_a;
  for (int side = 0; side < 2; ++side) {
    attach_serial_comms(ends[side].comms, port[side], SERIAL_DIRECT);
    ends[side].link.comms = &ends[side].comms;
    reset_secure(ends[side].link);
    set_byte_pair_filter(port[side], [side](Bytes& burst) {
      if (ends[side].closing) {
        ends[side].faults.release(burst);
      } else {
        ends[side].faults.apply(burst);
      }
    });
    // Time passes while an end waits: a tick for every 20 empty polls, so
    // that the other end, reading a long frame a byte a turn, is not timed
    // out by it (a frame's 260 bytes take 13 ticks of the 100 allowed).
    set_byte_pair_idle(port[side], [] {
      static int32_t empty_polls = 0;
      if (++empty_polls % 20 == 0) advance_virtual_ticks(1);
    });
  }
  create_thread("Partner", [] { run_end(1); });
  run_end(0);
  for (int i = 0; i < 100000 && !ends[1].done && ends[1].failures <= 50; ++i) yield();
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
    EXPECT_EQ(end.link.counts.frames_sent, ROUNDS + 1);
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
