// The reliable serial link: numbered, checksummed frames over the serial
// port. Frames are never acknowledged; a receiver that misses one asks for
// it again and the sender answers with every frame it keeps from that one
// on. On the wire:
//   frame           'g', number 0-9, length L, L payload bytes, 16-bit sum of
//                   the payload low byte first
//   resend request  'f', n, 'f', n, 'f'  (n: the number expected next)
//   resend answer   'h', n, then the kept frames from n up to the next to send
// Every byte that arrives is checked against what the receiver expects; a
// bad frame is dropped and counted, never trusted.
#pragma once
#include <cstdint>

#include "library/system/serial_comms.h"

namespace vrel {

constexpr int32_t SECURE_BACKLOG = 10;
constexpr int32_t SECURE_SLOT_BYTES = 260;
constexpr int32_t MAX_SECURE_PAYLOAD = SECURE_SLOT_BYTES - 5;
constexpr int32_t GAME_LINK_TIMEOUT = 200;   // clock steps per byte in a flight
constexpr int32_t MENU_LINK_TIMEOUT = 2000;  // and on the set-up screens
constexpr int32_t SECURE_FAULT_LIMIT = 10;

// How rx_secure waits: holding the thread, letting the others run before
// each poll, or sleeping a clock step after each poll that found nothing
// (the set-up screens' waits for a partner that may take its time).
constexpr int32_t RX_HOLD = 0;
constexpr int32_t RX_YIELD = 1;
constexpr int32_t RX_SLEEP = 2;

// rx_secure's results.
constexpr int32_t RX_SECURE_RECEIVED = 256;
constexpr int32_t RX_SECURE_FAILED = 257;     // ten faults; a timeout counts two
constexpr int32_t RX_SECURE_NO_CARRIER = 258;

// What the link has met: for the screens and the tests.
struct SecureCounts {
  int32_t frames_sent;
  int32_t frames_received;
  int32_t faults;               // bytes or frames refused, timeouts, port errors
  int32_t timeouts;
  int32_t requests_sent;
  int32_t requests_answered;
};

struct SecureLink {
  uint8_t backlog[SECURE_BACKLOG][SECURE_SLOT_BYTES];  // slot n: the last frame number n
  int32_t next_packet;      // number of the next frame to send
  int32_t expected_packet;  // number of the next frame to receive
  int32_t fast_timeout;     // longest wait for one byte, in clock steps
  SecureCounts counts;
  SerialComms* comms;       // the port it runs over
};

// The program's link, over serial_comms.
extern SecureLink secure;

// Backlog empty, both numbers 0, the flight's time-out; counts cleared.
void reset_secure(SecureLink& link);
// A payload over MAX_SECURE_PAYLOAD is fatal ("MAX_PACKET_SIZE exceeded").
void tx_secure(SecureLink& link, const uint8_t* bytes, int32_t length);
// The next frame, of exactly `length` payload bytes, into `buffer`, waiting
// as `yield` says (RX_HOLD, RX_YIELD or RX_SLEEP).
// RX_SECURE_RECEIVED, RX_SECURE_FAILED or RX_SECURE_NO_CARRIER.
int32_t rx_secure(SecureLink& link, uint8_t* buffer, int32_t length, int32_t yield);
// Answers a resend request for frame n (n of 10 or more is ignored).
void send_requested_data(SecureLink& link, int32_t n);

void reset_secure();
void tx_secure(const uint8_t* bytes, int32_t length);
int32_t rx_secure(uint8_t* buffer, int32_t length, int32_t yield);
void send_requested_data(int32_t n);
void set_menu_timeouts();
void set_game_timeouts();

}  // namespace vrel
