/*
 * Connects a SerialComms record to a byte port and passes single bytes between them. Opening
 * brings the settings into range, opens the device named for that port and stores it in the
 * record; a null device marks the record closed, and bytes put to it are then lost while reads
 * give -1. Sent and received bytes are counted in the record, and the port's error bits gather
 * there until cleared. The overloads that take no record work on serial_comms, whose opening and
 * closing also decide whether the program keeps running while inactive.
 */
#include "library/system/serial_comms.h"

#include <cstdio>
#include <cstring>

#include "library/debug/debug_log.h"
#include "library/os/application.h"

namespace vrel {

SerialComms serial_comms{};

namespace {

constexpr int32_t BAUD_RATES[SERIAL_BAUD_RATES] = {2400,  9600,  14400, 19200,
                                                   28800, 38400, 57600, 115200};
// Positions in the interrupt setting's list (IRQ 2, 3, 4, 5, 7, 9), not IRQ numbers: 1 stands for
// IRQ 3 and 2 for IRQ 4.
constexpr int32_t IRQ3 = 1;
constexpr int32_t IRQ4 = 2;

struct SerialPortName {
  char name[SERIAL_NAME_SIZE];
  bool hardware_flow;
};
SerialPortName port_names[SERIAL_PORT_COUNT] = {
    {"/dev/ttyS0", false}, {"/dev/ttyS1", false}, {"/dev/ttyS2", false}, {"/dev/ttyS3", false}};

}  // namespace

int32_t serial_baud_rate(int32_t baud) {
  // The fallback is entry 1, 9600 baud, the same one initialise_serial_comms takes for a setting
  // out of range.
  return baud >= 0 && baud < SERIAL_BAUD_RATES ? BAUD_RATES[baud] : BAUD_RATES[1];
}

void set_serial_port_name(int32_t port, const char* name, bool hardware_flow) {
  if (port < 0 || port >= SERIAL_PORT_COUNT || name == nullptr) return;
  // A name longer than 127 characters is cut to fit. An open port stays on its old device: the
  // name is read at the next initialise_serial_comms.
  std::snprintf(port_names[port].name, sizeof port_names[port].name, "%s", name);
  port_names[port].hardware_flow = hardware_flow;
}

const char* get_serial_port_name(int32_t port) {
  return port >= 0 && port < SERIAL_PORT_COUNT ? port_names[port].name : "";
}

int32_t initialise_serial_comms(int32_t port, int32_t baud, int32_t mode, int32_t interrupt) {
  // Closing comes first because the device pointer is overwritten below. It also withdraws the
  // request to keep running, so a failed open leaves that off.
  deinitialise_serial_comms();
  SerialComms& comms = serial_comms;
  comms.port = port >= 0 && port < SERIAL_PORT_COUNT ? port : 0;
  comms.baud = baud >= 0 && baud < SERIAL_BAUD_RATES ? baud : 1;
  comms.mode = mode == SERIAL_MODEM ? SERIAL_MODEM : SERIAL_DIRECT;
  // IRQ_DEFAULT (6) lies just past the valid range and so lands in the fallback: ports 0 and 2
  // (COM1, COM3) get IRQ 4, ports 1 and 3 get IRQ 3.
  comms.interrupt = interrupt >= 0 && interrupt < IRQ_DEFAULT ? interrupt
                    : comms.port % 2 == 0                     ? IRQ4
                                                              : IRQ3;
  // The device is still null here, so this only zeroes the counters and drops no input.
  clear_serial_comms_buffers(comms);
  comms.error_flags = 0;
  const SerialPortName& name = port_names[comms.port];
  comms.device = open_byte_port(name.name, serial_baud_rate(comms.baud), name.hardware_flow,
                                comms.open_error, sizeof comms.open_error);
  if (comms.device == nullptr) {
    debug_log("COM%d: %s", comms.port + 1, comms.open_error);
    return 0;
  }
  comms.open_error[0] = '\0';
  // The partner counts on this end's answers: the program goes on running
  // when its window loses the focus.
  keep_running_while_inactive(KEEP_RUNNING_FOR_PORT, 1);
  return 1;
}

void deinitialise_serial_comms() { deinitialise_serial_comms(serial_comms); }

void attach_serial_comms(SerialComms& comms, BytePort* device, int32_t mode) {
  // Closes the device the record held until now, so `device` must not be that same one.
  deinitialise_serial_comms(comms);
  comms.mode = mode == SERIAL_MODEM ? SERIAL_MODEM : SERIAL_DIRECT;
  comms.device = device;
  comms.error_flags = 0;
  comms.open_error[0] = '\0';
  // Runs after the device is stored, so bytes already waiting in it are dropped.
  clear_serial_comms_buffers(comms);
}

void deinitialise_serial_comms(SerialComms& comms) {
  close_byte_port(comms.device);
  comms.device = nullptr;
  // Only the program's own port asked to keep running; closing another record must not cancel
  // that.
  if (&comms == &serial_comms) keep_running_while_inactive(KEEP_RUNNING_FOR_PORT, 0);
}

void put_serial_char(SerialComms& comms, int32_t byte) {
  if (comms.device == nullptr) return;
  // The cast keeps the low eight bits, so 0x141 goes out as 0x41.
  write_byte_port(comms.device, static_cast<uint8_t>(byte));
  ++comms.characters_sent;
}

void put_serial_string(SerialComms& comms, const char* text) {
  // Going through uint8_t keeps characters above 127 from turning negative where char is signed.
  for (; *text; ++text) put_serial_char(comms, static_cast<uint8_t>(*text));
  flush_serial_comms(comms);
}

void flush_serial_comms(SerialComms& comms) {
  if (comms.device) flush_byte_port(comms.device);
}

int32_t get_serial_char(SerialComms& comms) {
  if (comms.device == nullptr) return -1;
  int32_t byte = read_byte_port(comms.device);
  if (byte >= 0) ++comms.characters_received;
  return byte;
}

uint32_t get_serial_comms_error_flags(SerialComms& comms) {
  // Newly taken bits are added to those already held, so an error stays visible over repeated
  // calls, and after the port closes, until it is cleared.
  if (comms.device) comms.error_flags |= take_byte_port_errors(comms.device);
  return comms.error_flags;
}

void clear_serial_comms_error_flags(SerialComms& comms) { comms.error_flags = 0; }

int32_t get_modem_carrier_status(SerialComms& comms) {
  // A cable reports a carrier even while the port is closed; a closed modem port reports none.
  if (comms.mode != SERIAL_MODEM) return 1;
  return comms.device && byte_port_carrier(comms.device) ? 1 : 0;
}

void clear_serial_comms_buffers(SerialComms& comms) {
  comms.characters_sent = 0;
  comms.characters_received = 0;
  if (comms.device) discard_byte_port_input(comms.device);
}

void put_serial_char(int32_t byte) { put_serial_char(serial_comms, byte); }
void put_serial_string(const char* text) { put_serial_string(serial_comms, text); }
void flush_serial_comms() { flush_serial_comms(serial_comms); }
int32_t get_serial_char() { return get_serial_char(serial_comms); }
uint32_t get_serial_comms_error_flags() { return get_serial_comms_error_flags(serial_comms); }
void clear_serial_comms_error_flags() { clear_serial_comms_error_flags(serial_comms); }
int32_t get_modem_carrier_status() { return get_modem_carrier_status(serial_comms); }
void clear_serial_comms_buffers() { clear_serial_comms_buffers(serial_comms); }

}  // namespace vrel
