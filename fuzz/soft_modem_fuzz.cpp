// libFuzzer target for the soft modem: what the game types at it (AT
// commands, data online, the escape) and what the far end of its line sends
// (the answer marker, data, a call ringing in, a hang-up). Nothing may
// crash, hang or leak, and every read hands over no more than asked.
//
// The modem dials real hosts: the target dials only when this process can
// reach nothing but the loopback (scripts/fuzz runs it in a network
// namespace of its own); elsewhere every dial command is taken out. The far
// end listens at the modem's usual port there, so "ATDT127.0.0.1" reaches it.
//
// Input: records of one control byte, a length (uint16, little-endian) and
// that many bytes. Control bits 0-1: 0 the bytes are typed at the modem, 1
// the far end sends them down the call, 2 the far end rings (connects to
// the modem's own port) and sends them, 3 the far end hangs up. Bit 2 waits
// first an escape guard time of S12=2 (the seeds set it; the factory's
// second would slow every run).
#include <ifaddrs.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "fuzz/datagram_records.h"
#include "library/os/byte_port.h"
#include "library/os/byte_port_device.h"
#include "library/os/tcp_socket.h"

namespace {

bool may_dial = false;
int far_listener = -1;  // the far end's modem, at the usual port

bool only_loopback() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool only = true;
  for (const ifaddrs* i = list; i; i = i->ifa_next)
    if (std::strcmp(i->ifa_name, "lo") != 0) only = false;
  freeifaddrs(list);
  return only;
}

struct FarEnd {
  int call = -1;  // a call the modem dialled, taken at the far end's listener
  int ring = -1;  // a call the far end made to the modem
  ~FarEnd() { hang_up(); }
  void hang_up() {
    vrel::close_socket_descriptor(&call);
    vrel::close_socket_descriptor(&ring);
  }
  void take_calls() {
    if (far_listener < 0) return;
    for (int s; (s = vrel::accept_tcp(far_listener)) >= 0;) {
      vrel::close_socket_descriptor(&call);
      call = s;
    }
  }
  void send(const uint8_t* bytes, std::size_t length) {
    const int to = call >= 0 ? call : ring;
    if (to >= 0 && length) vrel::send_tcp(to, bytes, static_cast<int32_t>(length));
  }
  void drain() {
    uint8_t bytes[1024];
    for (int s : {call, ring})
      if (s >= 0)
        while (vrel::receive_tcp(s, bytes, sizeof bytes) > 0) {
        }
  }
};

// Everything the modem has for the terminal, in reads of a few sizes.
void read_terminal(vrel::BytePortDevice& modem) {
  static const int32_t sizes[] = {1, 7, 64, 4096};
  uint8_t bytes[4096 + 16];
  std::size_t total = 0;
  for (int round = 0;; ++round) {
    const int32_t asked = sizes[round % 4];
    std::memset(bytes + asked, 0xA5, 16);
    const int32_t got = modem.receive(bytes, asked);
    if (got < 0 || got > asked) std::abort();
    for (int i = 0; i < 16; ++i)
      if (bytes[asked + i] != 0xA5) std::abort();
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
    // The far end sends no more than the input holds, and every command's
    // echo and result is short: a read that never ends is a fault.
    if (total > (std::size_t{1} << 20)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  may_dial = only_loopback();
  if (may_dial) {
    char error[128];
    int32_t bound = 0;
    far_listener = vrel::listen_tcp({"127.0.0.1", vrel::SOFT_MODEM_PORT}, &bound, error, sizeof error);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  char error[128];
  std::unique_ptr<vrel::BytePortDevice> modem = vrel::open_soft_modem("127.0.0.1:0", 2400, error, sizeof error);
  if (!modem) std::abort();
  const int32_t own_port = modem->local_port();
  FarEnd far;
  std::vector<uint8_t> typed;
  vrel::fuzz::for_each_datagram_record(data, size, [&](uint8_t control, const uint8_t* bytes, std::size_t length) {
    if (control & 4) std::this_thread::sleep_for(std::chrono::milliseconds(45));
    switch (control & 3) {
      case 0:
        typed.assign(bytes, bytes + length);
        if (!may_dial)
          for (uint8_t& b : typed)
            if (b == 'D' || b == 'd') b = 'I';
        for (std::size_t at = 0; at < typed.size();) {
          const int32_t took = modem->send(typed.data() + at, static_cast<int32_t>(typed.size() - at));
          if (took < 0 || static_cast<std::size_t>(took) > typed.size() - at) std::abort();
          if (took == 0) break;  // the line takes no more now
          at += static_cast<std::size_t>(took);
        }
        break;
      case 1:
        far.send(bytes, length);
        break;
      case 2: {
        vrel::close_socket_descriptor(&far.ring);
        far.ring = vrel::connect_tcp({"127.0.0.1", own_port}, error, sizeof error);
        for (int i = 0; i < 100 && far.ring >= 0 && vrel::tcp_connect_state(far.ring) == 0; ++i)
          std::this_thread::sleep_for(std::chrono::microseconds(50));
        far.send(bytes, length);
        break;
      }
      case 3:
        far.hang_up();
        break;
    }
    // The loopback hands bytes over at once, or nearly: a few turns each.
    for (int turn = 0; turn < 3; ++turn) {
      far.take_calls();
      read_terminal(*modem);
      modem->carrier();
      far.drain();
    }
  });
  return 0;
}
