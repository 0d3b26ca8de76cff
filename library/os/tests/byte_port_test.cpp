// The ports behind COM1 to COM4: names refused with a reason, a
// pseudo-terminal pair, and TCP streams on the loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "library/os/byte_port.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes are written one at a time, and the flush at the end pushes out whatever the port has
// gathered.
void send_text(BytePort* port, const std::string& text) {
  for (char c : text) write_byte_port(port, static_cast<uint8_t>(c));
  flush_byte_port(port);
}

// What arrives within a few seconds, until `wanted` bytes have.
std::string receive_text(BytePort* port, std::size_t wanted) {
  std::string got;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (got.size() < wanted && Clock::now() < deadline) {
    // A negative result means no byte for now. On a timeout the shorter text is returned, so the
    // caller's comparison fails and the test does not hang.
    int32_t byte = read_byte_port(port);
    if (byte < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      got += static_cast<char>(byte);
    }
  }
  return got;
}

// Polls the carrier until it has the wanted state, or gives false after about five seconds. Asking
// also drives a TCP port, whose carrier call accepts callers and retries connections.
bool carrier_within_seconds(BytePort* port, bool wanted) {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (byte_port_carrier(port) != wanted) {
    if (Clock::now() > deadline) return false;
    // Throws away waiting bytes, because a TCP peer that has closed is noticed only after they are
    // read. Call this when no wanted bytes can be under way.
    read_byte_port(port);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(BytePort, NamesThatCannotBeOpenedSayWhy) {
  test_support::TemporaryTree tree;
  // A file that exists and can be opened, so the refusal must come from its not being a serial
  // port.
  test_support::write_text_file(tree.in_cwd("plain"), "not a port");
  const std::string plain = tree.in_cwd("plain");
  struct Case {
    std::string name;
    const char* reason;
  };
  // Port 70000 is out of range, and the slash in "bad/host" is no host character. Port 0 is
  // refused for "tcp:" as there is nothing to connect to, though "listen:" accepts it.
  const Case cases[] = {
      {"COM1", "is not a port"},
      {"", "is not a port"},
      {"tcp:127.0.0.1", "is not HOST:PORT"},
      {"tcp:127.0.0.1:70000", "is not HOST:PORT"},
      {"tcp:127.0.0.1:0", "is not HOST:PORT"},
      {"tcp:bad/host:80", "is not HOST:PORT"},
      {"listen:port", "is not [HOST:]PORT"},
      {"modem:1:2:3", "is not modem:[HOST:]PORT"},
      {"/nonexistent/ttyS9", "cannot open /nonexistent/ttyS9"},
      {"/dev/null", "/dev/null is not a serial port"},
      {plain, "is not a serial port"},
  };
  for (const Case& c : cases) {
    // Starts with a known text, so an open that fails without giving a reason shows up as
    // "unchanged".
    char error[160] = "unchanged";
    EXPECT_EQ(open_byte_port(c.name.c_str(), 9600, false, error, sizeof error), nullptr) << c.name;
    EXPECT_NE(std::string(error).find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  // A port someone else holds.
  char error[160];
  BytePort* taken = open_byte_port("listen:127.0.0.1:0", 9600, false, error, sizeof error);
  ASSERT_NE(taken, nullptr) << error;
  // Port 0 let the system pick a free port; asking for that same number must fail while the first
  // listener holds it.
  const std::string again = "listen:127.0.0.1:" + std::to_string(byte_port_local_port(taken));
  EXPECT_EQ(open_byte_port(again.c_str(), 9600, false, error, sizeof error), nullptr);
  EXPECT_NE(std::string(error).find("cannot take calls"), std::string::npos) << error;
  close_byte_port(taken);
}

TEST(BytePort, APseudoTerminalCarriesBytesBothWaysUntouched) {
  char error[160];
  BytePort* master = open_byte_port("pty", 115200, false, error, sizeof error);
  ASSERT_NE(master, nullptr) << error;
  const std::string slave_path = byte_port_peer_name(master);
  // rfind from position 0 tests for a prefix.
  ASSERT_EQ(slave_path.rfind("/dev/pts/", 0), 0u) << slave_path;
  // Sent before the other program opens its end: kept, not echoed back.
  std::string all_bytes;
  // All 256 values include control characters that a terminal in its usual mode would translate,
  // act on or echo, so equality shows the line is raw.
  for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
  send_text(master, all_bytes);
  BytePort* slave = open_byte_port(slave_path.c_str(), 115200, false, error, sizeof error);
  ASSERT_NE(slave, nullptr) << error;
  EXPECT_EQ(receive_text(slave, 256), all_bytes);
  EXPECT_TRUE(carrier_within_seconds(master, true));
  // Carriage return, line feed, interrupt, XON, XOFF and delete, then five plain characters: 11
  // bytes that must arrive unchanged in the other direction too.
  send_text(slave, "\r\n\x03\x11\x13\x7f back");
  EXPECT_EQ(receive_text(master, 11), "\r\n\x03\x11\x13\x7f back");
  EXPECT_EQ(read_byte_port(master), -1);  // nothing echoed
  close_byte_port(slave);
  // The master loses its carrier when the other end is closed.
  EXPECT_TRUE(carrier_within_seconds(master, false));
  close_byte_port(master);
}

TEST(BytePort, TcpStreamsJoinOnTheLoopbackAndTheListenerTakesTheNextCaller) {
  char error[160];
  BytePort* listener = open_byte_port("listen:127.0.0.1:0", 9600, false, error, sizeof error);
  ASSERT_NE(listener, nullptr) << error;
  const int32_t port = byte_port_local_port(listener);
  ASSERT_GT(port, 0);
  EXPECT_FALSE(byte_port_carrier(listener));
  const std::string name = "tcp:127.0.0.1:" + std::to_string(port);
  BytePort* caller = open_byte_port(name.c_str(), 9600, false, error, sizeof error);
  ASSERT_NE(caller, nullptr) << error;
  // A connecting end has no listening port to report, so it gives 0.
  EXPECT_EQ(byte_port_local_port(caller), 0);
  ASSERT_TRUE(carrier_within_seconds(caller, true));
  // The caller can be connected before the listener has accepted it; waiting here makes the
  // listener take the call before bytes are exchanged.
  ASSERT_TRUE(carrier_within_seconds(listener, true));
  std::string frame(300, 'g');
  send_text(caller, frame);
  EXPECT_EQ(receive_text(listener, 300), frame);
  send_text(listener, "answer");
  EXPECT_EQ(receive_text(caller, 6), "answer");

  close_byte_port(caller);
  // The listener has to notice the hang-up and drop the old stream, which leaves its place free
  // for the second caller.
  EXPECT_TRUE(carrier_within_seconds(listener, false));
  caller = open_byte_port(name.c_str(), 9600, false, error, sizeof error);
  ASSERT_NE(caller, nullptr) << error;
  ASSERT_TRUE(carrier_within_seconds(caller, true));
  ASSERT_TRUE(carrier_within_seconds(listener, true));
  send_text(caller, "again");
  EXPECT_EQ(receive_text(listener, 5), "again");
  close_byte_port(caller);
  close_byte_port(listener);
}

TEST(BytePort, AConnectingStreamWaitsForItsListenerAndLosesWhatItSentMeanwhile) {
  char error[160];
  // Opened just to learn a free port number, then closed so that connecting to it is refused.
  BytePort* probe = open_byte_port("listen:127.0.0.1:0", 9600, false, error, sizeof error);
  ASSERT_NE(probe, nullptr) << error;
  const int32_t port = byte_port_local_port(probe);
  close_byte_port(probe);  // nobody there now
  const std::string name = "tcp:127.0.0.1:" + std::to_string(port);
  BytePort* caller = open_byte_port(name.c_str(), 9600, false, error, sizeof error);
  ASSERT_NE(caller, nullptr) << error;
  // With no stream up, the TCP port reports the bytes as sent and drops them, so nothing is queued
  // for later.
  send_text(caller, "lost");
  EXPECT_FALSE(byte_port_carrier(caller));
  const std::string listen_name = "listen:127.0.0.1:" + std::to_string(port);
  BytePort* listener = open_byte_port(listen_name.c_str(), 9600, false, error, sizeof error);
  ASSERT_NE(listener, nullptr) << error;
  // The next attempt comes one second after the failed one, well inside the five seconds allowed.
  ASSERT_TRUE(carrier_within_seconds(caller, true));  // tried again within a second
  send_text(caller, "kept");
  // The first four bytes to arrive are "kept"; had the earlier text been queued, "lost" would come
  // first.
  EXPECT_EQ(receive_text(listener, 4), "kept");
  close_byte_port(caller);
  close_byte_port(listener);
}

}  // namespace
}  // namespace vrel
