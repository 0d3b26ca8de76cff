// The serial port layer: what COMn opens, a failed open said, not swallowed,
// and a byte at a time both ways over a pseudo-terminal.
#include <gtest/gtest.h>

#include <string>

#include "library/os/application.h"
#include "library/system/serial_comms.h"

namespace vrel {
namespace {

TEST(SerialComms, APortThatCannotBeOpenedIsReportedAndReadsAndWritesNothing) {
  set_serial_port_name(2, "/nonexistent/ttyUSB7", false);
  EXPECT_EQ(initialise_serial_comms(2, 7, SERIAL_DIRECT, IRQ_DEFAULT), 0);
  EXPECT_NE(std::string(serial_comms.open_error).find("/nonexistent/ttyUSB7"), std::string::npos)
      << serial_comms.open_error;
  EXPECT_EQ(serial_comms.interrupt, 2);  // IRQ 4 for COM3
  put_serial_string("lost");
  EXPECT_EQ(get_serial_char(), -1);
  EXPECT_EQ(get_modem_carrier_status(), 1);  // a cable
  serial_comms.mode = SERIAL_MODEM;
  EXPECT_EQ(get_modem_carrier_status(), 0);
  deinitialise_serial_comms();
}

TEST(SerialComms, COMnOpensWhatItsNameSaysAndCarriesBytesOneByOne) {
  set_serial_port_name(1, "pty", false);
  ASSERT_EQ(initialise_serial_comms(1, 3, SERIAL_DIRECT, IRQ_DEFAULT), 1) << serial_comms.open_error;
  EXPECT_STREQ(serial_comms.open_error, "");
  EXPECT_EQ(serial_comms.interrupt, 1);  // IRQ 3 for COM2
  EXPECT_EQ(serial_baud_rate(serial_comms.baud), 19200);
  // The other program's end: the slave, as a device path on COM4.
  SerialComms partner{};
  set_serial_port_name(3, byte_port_peer_name(serial_comms.device), false);
  char error[160];
  BytePort* slave = open_byte_port(get_serial_port_name(3), 19200, false, error, sizeof error);
  ASSERT_NE(slave, nullptr) << error;
  attach_serial_comms(partner, slave, SERIAL_DIRECT);

  put_serial_string("AT\r");
  std::string got;
  for (int i = 0; i < 100000 && got.size() < 3; ++i) {
    int32_t c = get_serial_char(partner);
    if (c >= 0) got += static_cast<char>(c);
  }
  EXPECT_EQ(got, "AT\r");
  EXPECT_EQ(partner.characters_received, 3);
  put_serial_char(partner, 0);
  put_serial_char(partner, 255);
  flush_serial_comms(partner);
  int32_t first = -1;
  for (int i = 0; i < 100000 && first < 0; ++i) first = get_serial_char();
  EXPECT_EQ(first, 0);
  int32_t second = -1;
  for (int i = 0; i < 100000 && second < 0; ++i) second = get_serial_char();
  EXPECT_EQ(second, 255);
  EXPECT_EQ(get_serial_comms_error_flags(), 0u);
  clear_serial_comms_buffers();
  EXPECT_EQ(serial_comms.characters_sent, 0);
  deinitialise_serial_comms(partner);
  deinitialise_serial_comms();
  EXPECT_EQ(serial_comms.device, nullptr);
}

TEST(SerialComms, AnOpenPortKeepsTheProgramRunningWhenItsWindowLosesTheFocus) {
  // The partner's link times out on a program that stands still.
  handle_application_activation(0);
  EXPECT_EQ(application_stopped(), 1);
  set_serial_port_name(0, "pty", false);
  ASSERT_EQ(initialise_serial_comms(0, 3, SERIAL_DIRECT, IRQ_DEFAULT), 1) << serial_comms.open_error;
  EXPECT_EQ(application_stopped(), 0);
  // Opened again (the hand-shake's start reopens it), it still runs.
  ASSERT_EQ(initialise_serial_comms(0, 3, SERIAL_DIRECT, IRQ_DEFAULT), 1) << serial_comms.open_error;
  EXPECT_EQ(application_stopped(), 0);
  deinitialise_serial_comms();
  EXPECT_EQ(application_stopped(), 1);
  handle_application_activation(1);
  EXPECT_EQ(application_stopped(), 0);
}

}  // namespace
}  // namespace vrel
