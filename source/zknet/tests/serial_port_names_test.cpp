// COM1 to COM4 from the preferences.
#include <gtest/gtest.h>

#include <string>

#include "library/config/preferences.h"
#include "library/system/serial_comms.h"
#include "source/zknet/serial_link.h"

namespace vrel {
namespace {

// Sets a few keys, loads the port names from the preferences and reads both back: ports count from
// 0, so index 1 is COM2, and missing or empty keys end up written with their defaults.
TEST(SerialPortNames, ThePreferencesNameThePortsAndMissingKeysAreWrittenWithTheDefaults) {
  set_preferences_string("COM2_DEVICE", "tcp:127.0.0.1:4680");
  set_preferences_int("COM2_FLOW_CONTROL", 1);
  set_preferences_string("COM3_DEVICE", "");  // empty: the default again
  load_serial_port_names();
  EXPECT_STREQ(get_serial_port_name(1), "tcp:127.0.0.1:4680");
  EXPECT_STREQ(get_serial_port_name(0), "/dev/ttyS0");
  EXPECT_STREQ(get_serial_port_name(2), "/dev/ttyS2");
  char value[64] = {};
  ASSERT_EQ(get_preferences_string("COM4_DEVICE", value, sizeof value), 1);
  EXPECT_STREQ(value, "/dev/ttyS3");
  ASSERT_EQ(get_preferences_string("COM3_DEVICE", value, sizeof value), 1);
  EXPECT_STREQ(value, "/dev/ttyS2");
  // Starts at -1 so that the 0 below must have come from the preferences.
  int flow = -1;
  ASSERT_EQ(get_preferences_int("COM1_FLOW_CONTROL", &flow), 1);
  EXPECT_EQ(flow, 0);
}

}  // namespace
}  // namespace vrel
