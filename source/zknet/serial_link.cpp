/*
 * Carries the device names and flow-control choices kept in the preferences into the port layer,
 * and writes a default back where a key is missing or a device name is empty.
 */
#include "source/zknet/serial_link.h"

#include <cstdio>

#include "library/config/preferences.h"
#include "library/system/serial_comms.h"

namespace vrel {

uint8_t serial_link_connected = 0;

void load_serial_port_names() {
  for (int32_t port = 0; port < SERIAL_PORT_COUNT; ++port) {
    char key[32];
    char name[SERIAL_NAME_SIZE];
    std::snprintf(key, sizeof key, "COM%d_DEVICE", port + 1);
    if (!get_preferences_string(key, name, sizeof name) || name[0] == '\0') {
      std::snprintf(name, sizeof name, "%s", get_serial_port_name(port));
      set_preferences_string(key, name);
    }
    std::snprintf(key, sizeof key, "COM%d_FLOW_CONTROL", port + 1);
    int flow = 0;
    if (!get_preferences_int(key, &flow)) set_preferences_int(key, 0);
    // Only a stored 1 turns flow control on; another number counts as off.
    set_serial_port_name(port, name, flow == 1);
  }
}

}  // namespace vrel
