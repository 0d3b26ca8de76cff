// Inside the byte ports: what each kind of port does under the shared
// queues of byte_port.cpp. Not for callers outside library/os.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vrel {

class BytePortDevice {
 public:
  virtual ~BytePortDevice() = default;
  // Up to `size` received bytes into `bytes`; 0 when none. Never waits.
  virtual int32_t receive(uint8_t* bytes, int32_t size) = 0;
  // Sends what the line takes of `bytes` now; returns how many it took.
  virtual int32_t send(const uint8_t* bytes, int32_t size) = 0;
  virtual bool carrier() = 0;
  virtual uint32_t take_errors() { return 0; }
  virtual int32_t local_port() const { return 0; }
  virtual const char* peer_name() const { return ""; }
};

// The kinds, each in its own file; null with `error` filled when it fails.
std::unique_ptr<BytePortDevice> open_serial_device(const char* path, int32_t baud,
                                                   bool hardware_flow, char* error,
                                                   std::size_t error_size);
std::unique_ptr<BytePortDevice> open_pseudo_terminal(char* error, std::size_t error_size);
std::unique_ptr<BytePortDevice> open_tcp_stream(const char* address, bool listen, char* error,
                                                std::size_t error_size);
std::unique_ptr<BytePortDevice> open_soft_modem(const char* address, int32_t baud, char* error,
                                                std::size_t error_size);

// Speeds termios has no constant for, on an open serial device.
bool set_serial_speed(int descriptor, int32_t baud);

// Wraps a device as a port (the in-memory pair builds its ends so).
struct BytePort;
BytePort* make_byte_port(std::unique_ptr<BytePortDevice> device);
BytePortDevice* byte_port_device(BytePort* port);

}  // namespace vrel
