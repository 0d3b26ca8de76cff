// Our soft modem: its answers to the AT commands, and two of them calling
// each other over the loopback (a third finding the line busy).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "library/os/byte_port.h"

namespace vrel {
namespace {

using Clock = std::chrono::steady_clock;

// Each modem stands for a program of its own that keeps polling its port:
// waiting on one polls the others too (their carrier, which reads nothing).
class Modem;
std::vector<Modem*> modems;

class Modem {
 public:
  Modem() {
    char error[160];
    port_ = open_byte_port("modem:127.0.0.1:0", 28800, false, error, sizeof error);
    EXPECT_NE(port_, nullptr) << error;
    modems.push_back(this);
  }
  ~Modem() {
    close_byte_port(port_);
    std::erase(modems, this);
  }
  Modem(const Modem&) = delete;
  Modem& operator=(const Modem&) = delete;

  void send(const std::string& text) {
    for (char c : text) write_byte_port(port_, static_cast<uint8_t>(c));
    flush_byte_port(port_);
  }
  // Everything received up to and including `wanted` (within ten seconds),
  // or all that came when it never did.
  std::string until(const std::string& wanted) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      int32_t byte = read_byte_port(port_);
      if (byte < 0) {
        for (Modem* other : modems) {
          if (other != this) byte_port_carrier(other->port_);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      got_ += static_cast<char>(byte);
      std::size_t at = got_.find(wanted);
      if (at != std::string::npos) {
        std::string reply = got_.substr(0, at + wanted.size());
        got_.erase(0, at + wanted.size());
        return reply;
      }
    }
    std::string all = got_;
    got_.clear();
    return all;
  }
  std::string command(const std::string& line) {
    send(line + "\r");
    return until("\r\n");
  }
  bool carrier() { return byte_port_carrier(port_); }
  int32_t phone_port() { return byte_port_local_port(port_); }
  std::string number() { return "127.0.0.1:" + std::to_string(phone_port()); }

 private:
  BytePort* port_ = nullptr;
  std::string got_;
};

TEST(SoftModem, AnswersTheCommandsInWordsOrNumbersWithEchoOrWithout) {
  Modem modem;
  ASSERT_GT(modem.phone_port(), 0);
  struct Case {
    const char* command;
    const char* reply;  // what arrives, the echo included
  };
  const Case cases[] = {
      {"AT", "AT\r\r\nOK\r\n"},
      {"at", "at\r\r\nOK\r\n"},
      {"ATE0", "ATE0\r\r\nOK\r\n"},  // the echo stops after this line
      {"ATJ", "\r\nERROR\r\n"},
      {"AT&FE0&C1%C0", "\r\nOK\r\n"},  // the game's set-up sets
      {"AT&F1E0&C1&K3S46=0", "\r\nOK\r\n"},
      {"AT&FE0&C1%C0", "\r\nOK\r\n"},
      {"AT-SSE=1#VLS=5", "\r\nOK\r\n"},
      {"AT&FE0X7&K1", "\r\nOK\r\n"},
      {"ATS0=0", "\r\nOK\r\n"},
      {"ATS7?", "\r\n050\r\n\r\nOK\r\n"},
      {"ATS100=1", "\r\nERROR\r\n"},
      {"ATS7=256", "\r\nERROR\r\n"},
      {"ATS", "\r\nERROR\r\n"},
      {"ATH0", "\r\nOK\r\n"},
      {"ATO", "\r\nNO CARRIER\r\n"},
      {"ATDT", "\r\nERROR\r\n"},
      {"ATDT127.0.0.1:99999", "\r\nERROR\r\n"},
      {"ATI", "\r\nVrel soft modem\r\n\r\nOK\r\n"},
      {"ATE1", "\r\nOK\r\n"},
      {"A\bATQ0V0", "A\bATQ0V0\r0\r"},
  };
  for (const Case& c : cases) {
    modem.send(std::string(c.command) + "\r");
    std::string reply = modem.until(c.reply);
    EXPECT_EQ(reply, c.reply) << c.command;
  }
  modem.send("ATJ\r");
  EXPECT_EQ(modem.until("4\r"), "ATJ\r4\r");
  modem.send("ATQ1\r");
  modem.send("ATV1E0\r");
  modem.send("ATQ0\r");
  EXPECT_EQ(modem.until("\r\nOK\r\n"), "ATQ1\rATV1E0\r\r\nOK\r\n");
}

TEST(SoftModem, DialsRingsAnswersCarriesDataAndHangsUp) {
  Modem caller;
  Modem callee;
  Modem third;
  for (Modem* m : {&caller, &callee, &third}) {
    // No echo; an escape guard of a tenth of a second.
    EXPECT_EQ(m->command("ATE0S12=5"), "ATE0S12=5\r\r\n");
    EXPECT_EQ(m->until("OK\r\n"), "OK\r\n");
  }
  caller.send("ATDT " + callee.number() + "\r");
  EXPECT_EQ(callee.until("RING\r\n"), "\r\nRING\r\n");
  EXPECT_FALSE(caller.carrier());
  EXPECT_FALSE(callee.carrier());
  callee.send("ATA\r");
  EXPECT_EQ(callee.until("CONNECT 28800\r\n"), "\r\nCONNECT 28800\r\n");
  EXPECT_EQ(caller.until("CONNECT 28800\r\n"), "\r\nCONNECT 28800\r\n");
  EXPECT_TRUE(caller.carrier());
  EXPECT_TRUE(callee.carrier());

  // Online, every byte is data, escape characters among others too.
  caller.send("ATH0\r+++frame");
  EXPECT_EQ(callee.until("frame"), "ATH0\r+++frame");
  callee.send(std::string("g\0\3abc", 6));
  EXPECT_EQ(caller.until("abc"), std::string("g\0\3abc", 6));

  third.send("ATD" + callee.number() + "\r");
  EXPECT_EQ(third.until("BUSY\r\n"), "\r\nBUSY\r\n");

  // "+++" after and before a silence: back to commands, the call kept.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  caller.send("+++");
  EXPECT_EQ(caller.until("OK\r\n"), "\r\nOK\r\n");
  EXPECT_TRUE(caller.carrier());
  caller.send("ATH0\r");
  EXPECT_EQ(caller.until("OK\r\n"), "\r\nOK\r\n");
  EXPECT_EQ(callee.until("NO CARRIER\r\n"), "+++\r\nNO CARRIER\r\n");
  EXPECT_FALSE(caller.carrier());
  EXPECT_FALSE(callee.carrier());
}

TEST(SoftModem, AnswersByItselfAfterS0RingsAndDialsTheDigitsAndStarsForm) {
  Modem caller;
  Modem callee;
  EXPECT_EQ(callee.command("ATE0S0=1"), "ATE0S0=1\r\r\n");
  callee.until("OK\r\n");
  EXPECT_EQ(caller.command("ATE0"), "ATE0\r\r\n");
  caller.until("OK\r\n");
  caller.send("ATDT127*0*0*1*" + std::to_string(callee.phone_port()) + "\r");
  EXPECT_EQ(callee.until("CONNECT 28800\r\n"), "\r\nRING\r\n\r\nCONNECT 28800\r\n");
  EXPECT_EQ(caller.until("CONNECT 28800\r\n"), "\r\nCONNECT 28800\r\n");
  EXPECT_TRUE(caller.carrier());
}

TEST(SoftModem, TheOtherModemGoingAwayIsALostCarrier) {
  Modem caller;
  auto callee = std::make_unique<Modem>();
  callee->command("ATE0S0=1");
  callee->until("OK\r\n");
  caller.send("ATE0DT" + callee->number() + "\r");
  EXPECT_EQ(caller.until("CONNECT 28800\r\n"), "ATE0DT" + callee->number() + "\r\r\nCONNECT 28800\r\n");
  EXPECT_TRUE(caller.carrier());
  callee.reset();  // its port closed: the line drops
  EXPECT_EQ(caller.until("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
  EXPECT_FALSE(caller.carrier());
  // Back in commands.
  EXPECT_EQ(caller.command("AT"), "\r\n");
  EXPECT_EQ(caller.until("OK\r\n"), "OK\r\n");
}

TEST(SoftModem, ACallNobodyTakesIsNoCarrierAndAnsweringWithoutACallWaitsS7) {
  Modem caller;
  Modem nobody;  // rings, never answers
  const std::string number = nobody.number();
  caller.command("ATE0S7=1");
  caller.until("OK\r\n");
  // Ringing out unanswered for S7 seconds.
  caller.send("ATDT" + number + "\r");
  EXPECT_EQ(caller.until("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
  EXPECT_FALSE(caller.carrier());
  caller.send("ATA\r");
  EXPECT_EQ(caller.until("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
}

}  // namespace
}  // namespace vrel
