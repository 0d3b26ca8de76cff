// The two-player fuzz targets' line: this machine's port joined in memory to
// a partner's end, on the virtual clock.
#pragma once
#include <cstddef>
#include <cstdint>

#include "library/os/byte_pair.h"
#include "library/os/timer.h"
#include "library/system/secure_link.h"
#include "library/system/serial_comms.h"

namespace vrel::fuzz {

struct PartnerLine {
  BytePortPair pair = open_byte_port_pair();
  SerialComms partner_comms{};
  SecureLink partner{};
  // `wait` is the link's time-out: a read that finds nothing waiting moves
  // the clock on half of it and a tick, so that every wait runs out.
  explicit PartnerLine(int32_t wait) {
    set_timer_virtual(true);
    attach_serial_comms(serial_comms, pair.a, SERIAL_DIRECT);
    attach_serial_comms(partner_comms, pair.b, SERIAL_DIRECT);
    partner.comms = &partner_comms;
    set_byte_pair_idle(pair.a, [wait] { advance_virtual_ticks(wait / 2 + 1); });
    set_byte_pair_idle(pair.b, [] { advance_virtual_ticks(1); });
  }
  // Both links afresh and what the last input left on the line gone,
  // without a wait for more.
  void clear() {
    reset_secure();
    reset_secure(partner);
    while (byte_pair_waiting(pair.a) > 0) read_byte_port(pair.a);
    discard_byte_port_input(pair.a);
    while (read_byte_port(pair.b) >= 0) {
    }
  }
  // One record's bytes from the partner: as one frame of the link, or as
  // bare bytes on the line.
  void send_record(const uint8_t* bytes, std::size_t length, bool bare) {
    if (bare) {
      for (std::size_t i = 0; i < length; ++i) write_byte_port(pair.b, bytes[i]);
      flush_byte_port(pair.b);
    } else {
      tx_secure(partner, bytes, static_cast<int32_t>(length));
    }
  }
  // The input's records from `at` on: one control byte and that many bytes
  // (its low 7 bits), a frame with bit 7 clear, bare bytes with it set.
  void send_records(const uint8_t* data, std::size_t size, std::size_t at) {
    while (at < size) {
      const uint8_t control = data[at++];
      std::size_t length = control & 0x7F;
      if (length > size - at) length = size - at;
      send_record(data + at, length, (control & 0x80) != 0);
      at += length;
    }
  }
};

}  // namespace vrel::fuzz
