// The partner's end of a modem or cable line, in memory beside this
// machine's port and on the virtual clock: each time this machine waits and
// finds nothing, the clock moves on a step and the partner sends its next
// scripted frame. What the set-up screens' engine talks to.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "library/os/byte_pair.h"
#include "library/os/timer.h"
#include "library/system/secure_link.h"
#include "library/system/serial_comms.h"

namespace vrel::test {

struct ModemLinePartner {
  using Bytes = std::vector<uint8_t>;
  BytePortPair pair{};
  SerialComms comms{};
  SecureLink link{};
  std::deque<Bytes> script;  // the partner's frames, one each time this machine waits

  // This machine's port (a modem's when `mode` says so) joined to the partner.
  void join(int32_t mode = SERIAL_MODEM) {
    pair = open_byte_port_pair();
    attach_serial_comms(serial_comms, pair.a, mode);
    attach_serial_comms(comms, pair.b, SERIAL_DIRECT);
    link.comms = &comms;
    reset_secure(link);
    reset_secure();
    set_byte_pair_idle(pair.a, [this] {
      advance_virtual_ticks(1);
      if (!script.empty()) {
        tx_secure(link, script.front().data(), static_cast<int32_t>(script.front().size()));
        script.pop_front();
      }
    });
    // The partner's read that finds nothing runs out instead of hanging.
    set_byte_pair_idle(pair.b, [] { advance_virtual_ticks(1); });
  }
  void leave() {
    deinitialise_serial_comms();
    deinitialise_serial_comms(comms);
  }
  // The partner's modem says it (no frame: plain text on the line).
  void say(const std::string& text) {
    for (char c : text) write_byte_port(pair.b, static_cast<uint8_t>(c));
    flush_byte_port(pair.b);
  }
  // The next frame this machine sent, of `length` bytes.
  Bytes reads(int32_t length) {
    Bytes b(static_cast<std::size_t>(length));
    EXPECT_EQ(rx_secure(link, b.data(), length, 0), RX_SECURE_RECEIVED);
    return b;
  }
};

}  // namespace vrel::test
