// Speeds such as 14400 and 28800 that <termios.h> has no constant for, set
// through termios2; apart because its header cannot meet <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstdint>

namespace vrel {

bool set_serial_speed(int descriptor, int32_t baud) {
  termios2 settings;
  if (ioctl(descriptor, TCGETS2, &settings) != 0) return false;
  settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  settings.c_ispeed = static_cast<speed_t>(baud);
  settings.c_ospeed = static_cast<speed_t>(baud);
  return ioctl(descriptor, TCSETS2, &settings) == 0;
}

}  // namespace vrel
