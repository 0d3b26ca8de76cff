/*
 * Puts one pair of byte queues in front of whatever device a port's name picks. Written bytes
 * gather in the output queue until a flush, a full queue, a read that finds no input, or the close
 * hands them to the device. Reads empty the input queue before asking the device for more. Errors
 * come from both the queue and the device and are cleared when taken.
 */
#include "library/os/byte_port.h"

#include <cstdio>
#include <cstring>

#include "library/os/byte_port_device.h"

namespace vrel {

struct BytePort {
  std::unique_ptr<BytePortDevice> device;
  uint8_t input[BYTE_PORT_QUEUE];
  // The unread bytes are those from input_start up to, not including, input_end; equal means
  // empty.
  int32_t input_start = 0;
  int32_t input_end = 0;
  uint8_t output[BYTE_PORT_QUEUE];
  int32_t output_size = 0;
  uint32_t errors = 0;
};

BytePort* make_byte_port(std::unique_ptr<BytePortDevice> device) {
  BytePort* port = new BytePort;
  port->device = std::move(device);
  return port;
}

BytePortDevice* byte_port_device(BytePort* port) { return port->device.get(); }

BytePort* open_byte_port(const char* name, int32_t baud, bool hardware_flow, char* error,
                         std::size_t error_size) {
  if (error_size > 0) error[0] = '\0';
  std::unique_ptr<BytePortDevice> device;
  if (std::strcmp(name, "pty") == 0) {
    device = open_pseudo_terminal(error, error_size);
  } else if (std::strncmp(name, "tcp:", 4) == 0) {
    device = open_tcp_stream(name + 4, false, error, error_size);
  } else if (std::strncmp(name, "listen:", 7) == 0) {
    device = open_tcp_stream(name + 7, true, error, error_size);
  } else if (std::strcmp(name, "modem") == 0) {
    device = open_soft_modem("", baud, error, error_size);
  } else if (std::strncmp(name, "modem:", 6) == 0) {
    device = open_soft_modem(name + 6, baud, error, error_size);
  } else if (name[0] == '/') {
    device = open_serial_device(name, baud, hardware_flow, error, error_size);
  } else {
    std::snprintf(error, error_size, "\"%s\" is not a port (a device path, pty, tcp:, listen: or modem)",
                  name);
  }
  return device ? make_byte_port(std::move(device)) : nullptr;
}

void close_byte_port(BytePort* port) {
  if (port == nullptr) return;
  // One attempt only: what the device does not take now is lost with the port.
  flush_byte_port(port);
  delete port;
}

int32_t read_byte_port(BytePort* port) {
  if (port->input_start == port->input_end) {
    // A reader is waiting for an answer: what it wrote goes first.
    flush_byte_port(port);
    port->input_start = 0;
    port->input_end = port->device->receive(port->input, BYTE_PORT_QUEUE);
    if (port->input_end <= 0) {
      // An error is treated as no data; a negative end would break the empty test at the next
      // read.
      port->input_end = 0;
      return -1;
    }
  }
  return port->input[port->input_start++];
}

void write_byte_port(BytePort* port, uint8_t byte) {
  if (port->output_size == BYTE_PORT_QUEUE) flush_byte_port(port);
  // Still full after the flush: the device took nothing, so the new byte is lost and the older
  // ones keep their order.
  if (port->output_size == BYTE_PORT_QUEUE) {
    port->errors |= BYTE_PORT_TRANSMIT_FULL;
    return;
  }
  port->output[port->output_size++] = byte;
}

void flush_byte_port(BytePort* port) {
  if (port->output_size == 0) return;
  int32_t sent = port->device->send(port->output, port->output_size);
  // A failed send counts as nothing sent, so the bytes stay for the next flush.
  if (sent < 0) sent = 0;
  if (sent > port->output_size) sent = port->output_size;
  // The rest moves to the front: of 10 bytes with 4 sent, bytes 4 to 9 go to 0 to 5 and the size
  // becomes 6.
  std::memmove(port->output, port->output + sent, static_cast<std::size_t>(port->output_size - sent));
  port->output_size -= sent;
}

void discard_byte_port_input(BytePort* port) {
  port->input_start = 0;
  port->input_end = 0;
}

bool byte_port_carrier(BytePort* port) { return port->device->carrier(); }

uint32_t take_byte_port_errors(BytePort* port) {
  uint32_t errors = port->errors | port->device->take_errors();
  port->errors = 0;
  return errors;
}

int32_t byte_port_local_port(BytePort* port) { return port->device->local_port(); }

const char* byte_port_peer_name(BytePort* port) { return port->device->peer_name(); }

}  // namespace vrel
