// The two-player serial link's set-up: whether it is up, and what the
// preferences make of COM1 to COM4.
#pragma once
#include <cstdint>

namespace vrel {

// 1 while the two-player cable or modem link is established.
extern uint8_t serial_link_connected;

// Reads "COM1_DEVICE" to "COM4_DEVICE" (a device path, "pty", "tcp:HOST:PORT",
// "listen:[HOST:]PORT" or "modem[:[HOST:]PORT]") and "COM1_FLOW_CONTROL" to
// "COM4_FLOW_CONTROL" (1: RTS/CTS) into the port layer, writing the defaults
// of the keys that are missing so that a player finds them.
void load_serial_port_names();

}  // namespace vrel
