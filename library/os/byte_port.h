// Byte-stream ports: what stands behind COM1 to COM4. A name picks the kind:
//   a path ("/dev/ttyS0")     a serial device (8N1, DTR on, raw), or the slave
//                             end of a pseudo-terminal;
//   "pty"                     a new pseudo-terminal, whose slave path
//                             byte_port_peer_name gives for the other program;
//   "tcp:HOST:PORT"           a TCP stream, connecting (again) until it is up;
//   "listen:[HOST:]PORT"      a TCP stream, accepting one caller at a time;
//   "modem[:[HOST:]PORT]"     our soft modem, taking calls on that TCP port
//                             (SOFT_MODEM_PORT by default) and dialling TCP.
// Nothing waits: reads and writes take what is there. Written bytes are held
// until the port is flushed or read, so one frame leaves in one piece.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrel {

struct BytePort;

// Error bits a port reports (those of the UART the modem texts name).
constexpr uint32_t BYTE_PORT_OVERRUN = 2;
constexpr uint32_t BYTE_PORT_PARITY = 4;
constexpr uint32_t BYTE_PORT_FRAMING = 8;
constexpr uint32_t BYTE_PORT_BREAK = 16;
constexpr uint32_t BYTE_PORT_TRANSMIT_FULL = 32;
constexpr uint32_t BYTE_PORT_RECEIVE_FULL = 64;

// Bytes a port holds each way, as the serial driver's queues did.
constexpr int32_t BYTE_PORT_QUEUE = 2048;
constexpr int32_t SOFT_MODEM_PORT = 4680;

// Opens what `name` names at `baud` bits a second (devices; the soft modem
// reports it on CONNECT), with RTS/CTS flow control when asked. Null when it
// cannot, with the reason for the player in `error`.
BytePort* open_byte_port(const char* name, int32_t baud, bool hardware_flow, char* error,
                         std::size_t error_size);
// Flushes what it can, then closes; a soft modem's call is hung up.
void close_byte_port(BytePort* port);

// The next received byte (0 to 255), or -1 when none is waiting.
int32_t read_byte_port(BytePort* port);
// Holds the byte for sending; a full queue loses it and reports
// BYTE_PORT_TRANSMIT_FULL.
void write_byte_port(BytePort* port, uint8_t byte);
void flush_byte_port(BytePort* port);
// Drops the received bytes not read yet.
void discard_byte_port_input(BytePort* port);

// Devices: the DSR line. Otherwise whether the other end is there: the
// pseudo-terminal's other side open, the TCP stream or the modem's call up.
bool byte_port_carrier(BytePort* port);
// The error bits raised since the last call.
uint32_t take_byte_port_errors(BytePort* port);
// The TCP port a "listen:" or "modem" port takes calls on (0 for others):
// port 0 in the name picks a free one.
int32_t byte_port_local_port(BytePort* port);
// The pseudo-terminal's slave path for "pty", else "".
const char* byte_port_peer_name(BytePort* port);

}  // namespace vrel
