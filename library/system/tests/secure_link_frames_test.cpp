// The reliable link against a partner played byte by byte: frames, damaged
// frames and the hunt for the resend answer, requests, time-outs, carrier.
#include <gtest/gtest.h>

#include <vector>

#include "library/debug/debug_log.h"
#include "library/os/byte_pair.h"
#include "library/os/timer.h"
#include "library/system/clock.h"
#include "library/system/secure_link.h"

namespace vrel {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes frame(int number, const Bytes& payload) {
  Bytes f = {'g', static_cast<uint8_t>(number), static_cast<uint8_t>(payload.size())};
  uint32_t sum = 0;
  for (uint8_t b : payload) {
    f.push_back(b);
    sum += b;
  }
  f.push_back(static_cast<uint8_t>(sum));
  f.push_back(static_cast<uint8_t>(sum >> 8));
  return f;
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes request(int n) {
  const uint8_t b = static_cast<uint8_t>(n);
  return {'f', b, 'f', b, 'f'};
}

// The link under test on one end of a pair; the test is its partner.
class SecureLinkFrames : public testing::Test {
 protected:
  void SetUp() override {
    set_timer_virtual(true);
    attach_serial_comms(comms, pair.a, SERIAL_DIRECT);
    link.comms = &comms;
    reset_secure(link);
    // Nothing to read: a tick passes.
    set_byte_pair_idle(pair.a, [] { advance_virtual_ticks(1); });
  }
  void TearDown() override {
    deinitialise_serial_comms(comms);
    close_byte_port(pair.b);
  }
  void partner_sends(const Bytes& bytes) {
    for (uint8_t b : bytes) write_byte_port(pair.b, b);
    flush_byte_port(pair.b);
  }
  Bytes sent_to_partner() {
    Bytes bytes;
    for (int32_t b; (b = read_byte_port(pair.b)) >= 0;) bytes.push_back(static_cast<uint8_t>(b));
    return bytes;
  }

  BytePortPair pair = open_byte_port_pair();
  SerialComms comms{};
  SecureLink link{};
};

TEST_F(SecureLinkFrames, FramesCarryTheirNumberLengthAndSumAndNumbersWrapAfterNine) {
  const Bytes payload = {1, 2, 250};
  tx_secure(link, payload.data(), 3);
  EXPECT_EQ(sent_to_partner(), (Bytes{'g', 0, 3, 1, 2, 250, 253, 0}));
  const Bytes full(MAX_SECURE_PAYLOAD, 0xFF);  // 255 x 255 = 0xFE01
  tx_secure(link, full.data(), MAX_SECURE_PAYLOAD);
  EXPECT_EQ(sent_to_partner(), frame(1, full));
  tx_secure(link, nullptr, 0);
  EXPECT_EQ(sent_to_partner(), (Bytes{'g', 2, 0, 0, 0}));
  for (int i = 3; i < 10; ++i) tx_secure(link, payload.data(), 3);
  sent_to_partner();
  tx_secure(link, payload.data(), 3);
  EXPECT_EQ(sent_to_partner(), frame(0, payload));
  EXPECT_EQ(link.next_packet, 1);

  // The receiving side wraps too, and an empty payload goes from length to sum.
  for (int i = 0; i < 12; ++i) {
    const Bytes p = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3)};
    partner_sends(frame(i % 10, p));
    uint8_t got[2] = {};
    ASSERT_EQ(rx_secure(link, got, 2, 0), RX_SECURE_RECEIVED) << i;
    EXPECT_EQ(Bytes(got, got + 2), p);
  }
  EXPECT_EQ(link.expected_packet, 2);
  partner_sends(frame(2, {}));
  EXPECT_EQ(rx_secure(link, nullptr, 0, 0), RX_SECURE_RECEIVED);
  EXPECT_TRUE(sent_to_partner().empty());  // nothing asked for again
  EXPECT_EQ(link.counts.faults, 0);
}

TEST_F(SecureLinkFrames, ADamagedFrameIsAskedForAgainAndFoundInTheResendAnswer) {
  const Bytes payload = {10, 20, 30, 40};
  const Bytes good = frame(0, payload);
  Bytes wrong_length = good;
  wrong_length[2] = 5;
  Bytes low_sum = good;
  low_sum[7] ^= 1;
  Bytes high_sum = good;
  high_sum[8] ^= 1;
  Bytes payload_hit = good;
  payload_hit[4] = 0;
  struct Case {
    const char* what;
    Bytes first;  // what arrives before the partner's answer
    uint32_t port_errors;
  };
  const Case cases[] = {
      {"wrong length", wrong_length, 0},
      {"low sum byte", low_sum, 0},
      {"high sum byte", high_sum, 0},
      {"payload byte", payload_hit, 0},
      {"old number (a duplicate)", frame(9, payload), 0},
      {"stray byte", {'x'}, 0},
      {"lost frame: the next one first", frame(1, payload), 0},
      {"port error", {}, BYTE_PORT_FRAMING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_secure(link);
    partner_sends(c.first);
    if (c.port_errors) raise_byte_pair_errors(pair.a, c.port_errors);
    // The answer to the request, with a frame after it that is read next.
    partner_sends(join({{'h', 0}, good, frame(1, {7, 7, 7, 7})}));
    uint8_t got[4] = {};
    ASSERT_EQ(rx_secure(link, got, 4, 0), RX_SECURE_RECEIVED);
    EXPECT_EQ(Bytes(got, got + 4), payload);
    EXPECT_EQ(sent_to_partner(), request(0));
    ASSERT_EQ(rx_secure(link, got, 4, 0), RX_SECURE_RECEIVED);
    EXPECT_EQ(got[0], 7);
    EXPECT_EQ(link.counts.faults, 1);
    EXPECT_EQ(link.counts.timeouts, 0);
  }
}

TEST_F(SecureLinkFrames, ThePartnersRequestsAreAnsweredWhileWaitingAndTheWaitGoesOn) {
  const Bytes p0 = {1}, p1 = {2}, p2 = {3};
  tx_secure(link, p0.data(), 1);
  tx_secure(link, p1.data(), 1);
  tx_secure(link, p2.data(), 1);
  sent_to_partner();
  const Bytes theirs = {9, 8};

  // In the wait: every kept frame from the one asked for. A number of 10 or
  // more is no request.
  partner_sends(join({request(12), request(1), frame(0, theirs)}));
  uint8_t got[2] = {};
  ASSERT_EQ(rx_secure(link, got, 2, 0), RX_SECURE_RECEIVED);
  EXPECT_EQ(sent_to_partner(), join({{'h', 1}, frame(1, p1), frame(2, p2)}));

  // In the hunt, after a stray byte; the frame follows the answer.
  partner_sends(join({{0x55}, request(2), {'h', 1}, frame(1, theirs)}));
  ASSERT_EQ(rx_secure(link, got, 2, 0), RX_SECURE_RECEIVED);
  EXPECT_EQ(sent_to_partner(), join({request(1), {'h', 2}, frame(2, p2)}));

  // Slots never sent into since the reset are skipped; asking for the next
  // frame to be sent is answered by the mark alone.
  reset_secure(link);
  tx_secure(link, p0.data(), 1);
  tx_secure(link, p1.data(), 1);
  sent_to_partner();
  partner_sends(join({request(5), request(2), frame(0, theirs)}));
  ASSERT_EQ(rx_secure(link, got, 2, 0), RX_SECURE_RECEIVED);
  EXPECT_EQ(sent_to_partner(), join({{'h', 5}, frame(0, p0), frame(1, p1), {'h', 2}}));
  EXPECT_EQ(link.counts.requests_answered, 2);  // since the reset
}

TEST_F(SecureLinkFrames, SilenceGivesUpAfterFiveWaitsAndEachWaitAsksAgain) {
  for (int32_t timeout : {GAME_LINK_TIMEOUT, MENU_LINK_TIMEOUT}) {
    reset_secure(link);
    link.fast_timeout = timeout;
    const int32_t start = fast_clock();
    uint8_t got[4];
    EXPECT_EQ(rx_secure(link, got, 4, 0), RX_SECURE_FAILED);
    const int32_t waited = steps_between(start, fast_clock());
    EXPECT_GT(waited, 5 * timeout);
    EXPECT_LE(waited, 5 * (timeout + 2));
    EXPECT_EQ(link.counts.timeouts, 5);
    EXPECT_EQ(sent_to_partner(), join({request(0), request(0), request(0), request(0), request(0)}));
  }
  // A partner that only ever sends rubbish is given up on after ten faults.
  reset_secure(link);
  partner_sends(Bytes(20, 'x'));
  partner_sends(Bytes(20, 'g'));
  uint8_t got[4];
  EXPECT_EQ(rx_secure(link, got, 4, 0), RX_SECURE_FAILED);
}

TEST_F(SecureLinkFrames, ALostCarrierEndsTheWaitAtOnceButACableHasNone) {
  set_byte_pair_carrier(pair.a, false);
  partner_sends(frame(0, {1}));
  uint8_t got[1];
  EXPECT_EQ(rx_secure(link, got, 1, 0), RX_SECURE_RECEIVED);  // a cable
  comms.mode = SERIAL_MODEM;
  partner_sends(frame(1, {1}));
  const int32_t start = fast_clock();
  EXPECT_EQ(rx_secure(link, got, 1, 0), RX_SECURE_NO_CARRIER);
  EXPECT_EQ(fast_clock(), start);
  EXPECT_TRUE(sent_to_partner().empty());
  set_byte_pair_carrier(pair.a, true);
  EXPECT_EQ(rx_secure(link, got, 1, 0), RX_SECURE_RECEIVED);
}

TEST_F(SecureLinkFrames, APayloadOverTwoHundredAndFiftyFiveIsFatal) {
  install_debug_log();
  const Bytes big(256, 1);
  EXPECT_EXIT(tx_secure(link, big.data(), 256), testing::ExitedWithCode(10),
              "MAX_PACKET_SIZE exceeded");
}

}  // namespace
}  // namespace vrel
