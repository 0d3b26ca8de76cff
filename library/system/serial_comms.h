// The two-player serial port: COM1 to COM4, each standing for what its
// name says (a device, a pseudo-terminal, a TCP stream or our soft modem,
// library/os/byte_port.h), read and written a byte at a time, never waiting.
#pragma once
#include <cstdint>

#include "library/os/byte_port.h"

namespace vrel {

constexpr int32_t SERIAL_PORT_COUNT = 4;
constexpr int32_t SERIAL_BAUD_RATES = 8;
constexpr int32_t SERIAL_DIRECT = 0;  // connection mode: a cable
constexpr int32_t SERIAL_MODEM = 1;
constexpr int32_t IRQ_DEFAULT = 6;
constexpr int32_t SERIAL_NAME_SIZE = 128;
constexpr int32_t SERIAL_ERROR_SIZE = 160;

// 2400 to 115200 by the baud setting 0 to 7.
int32_t serial_baud_rate(int32_t baud);

struct SerialComms {
  int32_t port;       // 0 to 3
  int32_t baud;       // 0 to 7
  int32_t mode;       // SERIAL_DIRECT or SERIAL_MODEM
  int32_t interrupt;  // 0 to 5: IRQ 2, 3, 4, 5, 7, 9; kept, never used
  BytePort* device;   // null while closed
  uint32_t error_flags;
  int32_t characters_sent;
  int32_t characters_received;
  char open_error[SERIAL_ERROR_SIZE];  // why the last open failed; "" after one that worked
};

// The program's port.
extern SerialComms serial_comms;

// What COMn opens (port 0 to 3) and whether with RTS/CTS; by default
// "/dev/ttyS0" to "/dev/ttyS3" without.
void set_serial_port_name(int32_t port, const char* name, bool hardware_flow);
const char* get_serial_port_name(int32_t port);

// Opens the port (closing the one open first): 1 when open, 0 when it cannot
// be, with the reason in serial_comms.open_error for the two-player screen.
// Out-of-range settings are taken as port 0, 9600 baud, a cable.
int32_t initialise_serial_comms(int32_t port, int32_t baud, int32_t mode, int32_t interrupt);
void deinitialise_serial_comms();
// Puts an open port (an in-memory pair's end) in the record: what tests
// link through. The record owns it from then on.
void attach_serial_comms(SerialComms& comms, BytePort* device, int32_t mode);
void deinitialise_serial_comms(SerialComms& comms);

// Writes wait in the port until it is flushed or read, so that a frame
// leaves whole. A closed port loses them.
void put_serial_char(SerialComms& comms, int32_t byte);
void put_serial_string(SerialComms& comms, const char* text);
void flush_serial_comms(SerialComms& comms);
// 0 to 255, or -1 when nothing is waiting (or the port is closed).
int32_t get_serial_char(SerialComms& comms);
// The error bits (BYTE_PORT_OVERRUN ...) raised since the last clear.
uint32_t get_serial_comms_error_flags(SerialComms& comms);
void clear_serial_comms_error_flags(SerialComms& comms);
// Always 1 on a cable; with a modem, its carrier.
int32_t get_modem_carrier_status(SerialComms& comms);
// The counters back to 0 and the bytes received but not read dropped.
void clear_serial_comms_buffers(SerialComms& comms);

// The same on the program's port.
void put_serial_char(int32_t byte);
void put_serial_string(const char* text);
void flush_serial_comms();
int32_t get_serial_char();
uint32_t get_serial_comms_error_flags();
void clear_serial_comms_error_flags();
int32_t get_modem_carrier_status();
void clear_serial_comms_buffers();

}  // namespace vrel
