// libFuzzer target for the reliable link's receive path: the input's first
// byte is the payload length asked for, the rest is what the partner sends.
// Every result is one of the three, a frame received is one the partner's
// bytes hold, the expected number stays 0 to 9 and silence ends each read.
#include <cstdint>
#include <cstdlib>

#include "library/os/byte_pair.h"
#include "library/os/timer.h"
#include "library/system/secure_link.h"

namespace {

struct Harness {
  vrel::BytePortPair pair = vrel::open_byte_port_pair();
  vrel::SerialComms comms{};
  vrel::SecureLink link{};
  Harness() {
    vrel::set_timer_virtual(true);
    vrel::attach_serial_comms(comms, pair.a, vrel::SERIAL_DIRECT);
    link.comms = &comms;
    // Nothing waiting: the wait (the flight's, two steps a tick) runs out at once.
    vrel::set_byte_pair_idle(pair.a, [] { vrel::advance_virtual_ticks(vrel::GAME_LINK_TIMEOUT / 2 + 1); });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Harness h;
  if (size == 0) return 0;
  vrel::reset_secure(h.link);
  vrel::discard_byte_port_input(h.pair.a);
  // Frames kept for resending, so that requests are answered from the backlog.
  const uint8_t kept[3] = {1, 2, 3};
  for (int i = 0; i < 4; ++i) vrel::tx_secure(h.link, kept, 3);
  const int32_t length = data[0];
  for (std::size_t i = 1; i < size; ++i) vrel::write_byte_port(h.pair.b, data[i]);
  vrel::flush_byte_port(h.pair.b);
  uint8_t buffer[vrel::MAX_SECURE_PAYLOAD + 1];
  int32_t frames = 0;
  for (int call = 0; call < 64; ++call) {
    const int32_t result = vrel::rx_secure(h.link, buffer, length, 0);
    if (h.link.expected_packet < 0 || h.link.expected_packet >= vrel::SECURE_BACKLOG) std::abort();
    if (result == vrel::RX_SECURE_RECEIVED) {
      // A frame is at least its five bytes of the input.
      if (static_cast<std::size_t>(++frames) * (length + 5) > size) std::abort();
      continue;
    }
    if (result != vrel::RX_SECURE_FAILED) std::abort();
    if (vrel::byte_pair_waiting(h.pair.a) == 0) break;
  }
  // What the link sent back is dropped.
  while (vrel::read_byte_port(h.pair.b) >= 0) {
  }
  return 0;
}
