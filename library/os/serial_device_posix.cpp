// Serial devices and pseudo-terminals through termios: raw 8N1 at the chosen
// speed, parity checking off, DTR on (dropped at close, which hangs up a
// modem), RTS/CTS when asked, taken for this program alone.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <linux/serial.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "library/os/byte_port.h"
#include "library/os/byte_port_device.h"

namespace vrel {

namespace {

// B0 marks a speed without a constant, such as 14400; open_serial_device then leaves it to
// set_serial_speed.
speed_t standard_speed(int32_t baud) {
  switch (baud) {
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

void make_raw(termios* settings, bool hardware_flow) {
  cfmakeraw(settings);
  // cfmakeraw does not touch INPCK, IXOFF, CSTOPB or CRTSCTS, so without these masks the settings
  // of the port's last user would carry over.
  settings->c_iflag &= ~static_cast<tcflag_t>(INPCK | IXON | IXOFF);
  settings->c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE | CRTSCTS);
  // CLOCAL makes the driver ignore the carrier line, so its loss does not hang up the descriptor;
  // HUPCL drops DTR at the last close.
  settings->c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
  if (hardware_flow) settings->c_cflag |= CRTSCTS;
  // With both at zero a read returns at once with what has arrived.
  settings->c_cc[VMIN] = 0;
  settings->c_cc[VTIME] = 0;
}

class TermiosPort final : public BytePortDevice {
 public:
  // Takes over the descriptor, which the destructor closes. The first counter reading is the
  // baseline for take_errors(), so errors from before the opening are not reported; if the driver
  // has no counters, none ever are.
  TermiosPort(int descriptor, std::string peer) : fd_(descriptor), peer_(std::move(peer)) {
    has_counts_ = ioctl(fd_, TIOCGICOUNT, &counts_) == 0;
  }
  ~TermiosPort() override { close(fd_); }

  int32_t receive(uint8_t* bytes, int32_t size) override {
    ssize_t got = read(fd_, bytes, static_cast<std::size_t>(size));
    // Nothing waiting, end of file and an error all give 0; a lost peer shows in carrier()
    // instead.
    return got > 0 ? static_cast<int32_t>(got) : 0;
  }

  int32_t send(const uint8_t* bytes, int32_t size) override {
    ssize_t sent = write(fd_, bytes, static_cast<std::size_t>(size));
    // A short count tells the caller how much was taken. A full buffer gives 0, so the bytes can
    // be offered again.
    if (sent >= 0) return static_cast<int32_t>(sent);
    // Nobody at the other side of a pseudo-terminal: the bytes are lost.
    return (errno == EAGAIN || errno == EINTR) ? 0 : size;
  }

  bool carrier() override {
    int lines = 0;
    // An empty peer_ marks a port opened by path, whose DSR line is the carrier. A
    // pseudo-terminal, or a device without modem lines, goes on to poll.
    if (peer_.empty() && ioctl(fd_, TIOCMGET, &lines) == 0) return (lines & TIOCM_DSR) != 0;
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP) == 0;
  }

  // The driver's counters only accumulate, so each call compares them with the last reading and
  // then keeps the new one. Three overruns between two calls set the flag once.
  uint32_t take_errors() override {
    if (!has_counts_) return 0;
    serial_icounter_struct now{};
    if (ioctl(fd_, TIOCGICOUNT, &now) != 0) return 0;
    uint32_t errors = 0;
    if (now.overrun != counts_.overrun) errors |= BYTE_PORT_OVERRUN;
    if (now.parity != counts_.parity) errors |= BYTE_PORT_PARITY;
    if (now.frame != counts_.frame) errors |= BYTE_PORT_FRAMING;
    if (now.brk != counts_.brk) errors |= BYTE_PORT_BREAK;
    if (now.buf_overrun != counts_.buf_overrun) errors |= BYTE_PORT_RECEIVE_FULL;
    counts_ = now;
    return errors;
  }

  const char* peer_name() const override { return peer_.c_str(); }

 private:
  int fd_;
  std::string peer_;  // the slave's path when this is a pseudo-terminal's master
  bool has_counts_ = false;
  serial_icounter_struct counts_{};
};

}  // namespace

std::unique_ptr<BytePortDevice> open_serial_device(const char* path, int32_t baud,
                                                   bool hardware_flow, char* error,
                                                   std::size_t error_size) {
  // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
  // becoming the controlling terminal.
  int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    std::snprintf(error, error_size, "cannot open %s: %s", path, std::strerror(errno));
    return nullptr;
  }
  struct stat status;
  termios settings;
  if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode) || tcgetattr(fd, &settings) != 0) {
    std::snprintf(error, error_size, "%s is not a serial port", path);
    close(fd);
    return nullptr;
  }
  // The lock is advisory and stops programs that also use flock; TIOCEXCL below makes later opens
  // by ordinary users fail. Closing the descriptor releases the lock.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    std::snprintf(error, error_size, "%s is in use", path);
    close(fd);
    return nullptr;
  }
  ioctl(fd, TIOCEXCL);
  make_raw(&settings, hardware_flow);
  speed_t speed = standard_speed(baud);
  if (speed != B0) {
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
  }
  // The raw mode goes in first, because tcsetattr after set_serial_speed would overwrite the
  // special speed with the one in `settings`.
  if (tcsetattr(fd, TCSANOW, &settings) != 0 || (speed == B0 && !set_serial_speed(fd, baud))) {
    std::snprintf(error, error_size, "%s does not take %d baud: %s", path, baud,
                  std::strerror(errno));
    close(fd);
    return nullptr;
  }
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd, TIOCMBIS, &lines);  // a pseudo-terminal has no lines
  return std::make_unique<TermiosPort>(fd, "");
}

std::unique_ptr<BytePortDevice> open_pseudo_terminal(char* error, std::size_t error_size) {
  int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  char slave[128];
  if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, slave, sizeof slave) != 0) {
    std::snprintf(error, error_size, "no pseudo-terminal: %s", std::strerror(errno));
    if (fd >= 0) close(fd);
    return nullptr;
  }
  // Raw from the start, or the slave would echo what is sent before the
  // other program opens it.
  int slave_fd = open(slave, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  termios settings;
  if (slave_fd < 0 || tcgetattr(slave_fd, &settings) != 0) {
    std::snprintf(error, error_size, "cannot set up %s: %s", slave, std::strerror(errno));
    if (slave_fd >= 0) close(slave_fd);
    close(fd);
    return nullptr;
  }
  make_raw(&settings, false);
  // The settings belong to the terminal, not to this descriptor, and last while the master stays
  // open.
  tcsetattr(slave_fd, TCSANOW, &settings);
  close(slave_fd);
  return std::make_unique<TermiosPort>(fd, slave);
}

}  // namespace vrel
