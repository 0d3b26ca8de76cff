/*
 * Carries numbered frames with a byte sum over a serial line and repairs losses by asking for them
 * again. tx_secure builds each frame in a ring of recent frames before sending it; rx_secure takes
 * one frame with exactly the sequence number and length it expects. On a bad byte, a port error or
 * silence it sends the number it still needs, and the other end replays its ring from there.
 * Requests from the other end are answered within rx_secure, while it waits for its own frame.
 * Both ends must start from a reset, as their numbers have to agree.
 */
#include "library/system/secure_link.h"

#include <cstring>

#include "library/debug/debug_log.h"
#include "library/system/clock.h"
#include "library/system/threads.h"

namespace vrel {

SecureLink secure{{}, 0, 0, GAME_LINK_TIMEOUT, {}, &serial_comms};

namespace {

constexpr uint8_t FRAME_START = 'g';
constexpr uint8_t REQUEST_MARK = 'f';
constexpr uint8_t ANSWER_START = 'h';
// Five bytes hold either pattern the hunt looks for: the start of an answer (h n g n length) or a
// whole request (f n f n f).
constexpr int32_t WINDOW = 5;

enum RxState {
  RX_WAIT = 0,
  RX_SEQUENCE = 1,
  RX_LENGTH = 2,
  RX_REQUEST_NUMBER = 3,
  RX_REQUEST_MARK = 4,
  RX_REQUEST_REPEAT = 5,
  RX_REQUEST_END = 6,
  RX_FAULT = 7,
  RX_HUNT = 8,
  RX_FIRST_PAYLOAD = 9,
  RX_PAYLOAD = 10,
  RX_SUM_LOW = 11,
  RX_SUM_HIGH = 12,
};

enum class RxEvent { byte, error, timeout };

void send_request(SecureLink& link) {
  SerialComms& comms = *link.comms;
  for (int32_t byte : {REQUEST_MARK, static_cast<uint8_t>(link.expected_packet), REQUEST_MARK,
                       static_cast<uint8_t>(link.expected_packet), REQUEST_MARK}) {
    put_serial_char(comms, byte);
  }
  flush_serial_comms(comms);
  ++link.counts.requests_sent;
  ++link.counts.faults;
}

// One event: a byte, a port error (which may come with a byte) or a wait of
// more than fast_timeout since this call.
RxEvent wait_for_event(SecureLink& link, int32_t yield_flag, int32_t* byte, bool* carrier_lost) {
  SerialComms& comms = *link.comms;
  // Timed from this call, so fast_timeout limits the gap between bytes and not the time of a whole
  // frame.
  int32_t start = fast_clock();
  for (;;) {
    if (yield_flag == RX_YIELD) yield();
    if (!get_modem_carrier_status(comms)) {
      *carrier_lost = true;
      return RxEvent::error;
    }
    *byte = get_serial_char(comms);
    if (get_serial_comms_error_flags(comms) != 0) {
      clear_serial_comms_error_flags(comms);
      return RxEvent::error;
    }
    if (*byte >= 0) return RxEvent::byte;
    if (steps_between(start, fast_clock()) > link.fast_timeout) return RxEvent::timeout;
    if (yield_flag == RX_SLEEP) sleep(1);
  }
}

}  // namespace

// A zeroed slot lacks FRAME_START, which is how send_requested_data knows it as unused. The
// timeout returns to the game's value, so set_menu_timeouts has to come after a reset to last.
void reset_secure(SecureLink& link) {
  std::memset(link.backlog, 0, sizeof link.backlog);
  link.next_packet = 0;
  link.expected_packet = 0;
  link.fast_timeout = GAME_LINK_TIMEOUT;
  link.counts = SecureCounts{};
}

void tx_secure(SecureLink& link, const uint8_t* bytes, int32_t length) {
  if (length < 0 || length > MAX_SECURE_PAYLOAD) {
    VREL_FATAL("MAX_PACKET_SIZE exceeded");
    return;
  }
  // Built in the ring so that it can be sent again, until the numbering comes round to the same
  // slot after SECURE_BACKLOG frames.
  uint8_t* frame = link.backlog[link.next_packet];
  frame[0] = FRAME_START;
  frame[1] = static_cast<uint8_t>(link.next_packet);
  frame[2] = static_cast<uint8_t>(length);
  uint32_t sum = 0;
  for (int32_t i = 0; i < length; ++i) {
    frame[3 + i] = bytes[i];
    sum += bytes[i];
  }
  // Low byte first: a payload of 200 and 100 sums to 300, 0x12C, and sends 0x2C, then 0x01.
  frame[3 + length] = static_cast<uint8_t>(sum);
  frame[4 + length] = static_cast<uint8_t>(sum >> 8);
  SerialComms& comms = *link.comms;
  for (int32_t i = 0; i < length + 5; ++i) put_serial_char(comms, frame[i]);
  flush_serial_comms(comms);
  link.next_packet = (link.next_packet + 1) % SECURE_BACKLOG;
  ++link.counts.frames_sent;
}

void send_requested_data(SecureLink& link, int32_t n) {
  if (n < 0 || n >= SECURE_BACKLOG) return;
  SerialComms& comms = *link.comms;
  put_serial_char(comms, ANSWER_START);
  put_serial_char(comms, n);
  // If n is next_packet, nothing is replayed and only the two bytes above go out; the next
  // tx_secure frame can then complete the pattern the other end hunts for.
  for (int32_t slot = n; slot != link.next_packet; slot = (slot + 1) % SECURE_BACKLOG) {
    const uint8_t* frame = link.backlog[slot];
    // A slot not sent into since the reset holds nothing to answer with.
    if (frame[0] != FRAME_START) continue;
    for (int32_t i = 0; i < frame[2] + 5; ++i) put_serial_char(comms, frame[i]);
  }
  flush_serial_comms(comms);
  ++link.counts.requests_answered;
}

int32_t rx_secure(SecureLink& link, uint8_t* buffer, int32_t length, int32_t yield_flag) {
  if (length < 0 || length > MAX_SECURE_PAYLOAD) {
    VREL_FATAL("MAX_PACKET_SIZE exceeded");
    return RX_SECURE_FAILED;
  }
  // An empty payload goes straight from its length to its sum.
  const int32_t after_length = length == 0 ? RX_SUM_LOW : RX_FIRST_PAYLOAD;
  // Counted per call. A timeout adds two, one below and one in the RX_FAULT step of the same pass;
  // a port error adds one, as does a refused byte once the next byte arrives.
  int32_t faults = 0;
  int32_t state = RX_WAIT;
  int32_t request = 0;
  int32_t received = 0;
  uint32_t sum = 0;
  int32_t window[WINDOW] = {-1, -1, -1, -1, -1};
  while (faults < SECURE_FAULT_LIMIT) {
    int32_t byte = -1;
    bool carrier_lost = false;
    RxEvent event = wait_for_event(link, yield_flag, &byte, &carrier_lost);
    if (carrier_lost) return RX_SECURE_NO_CARRIER;
    if (event == RxEvent::timeout) {
      ++faults;
      ++link.counts.timeouts;
    }
    if (event != RxEvent::byte) {
      send_request(link);
      state = RX_FAULT;
    }
    if (state == RX_FAULT) {
      // The byte (if any) opens the hunt's window.
      ++faults;
      // No byte equals -1, so what came before the fault can't complete a pattern.
      for (int32_t& b : window) b = -1;
      window[WINDOW - 1] = byte;
      state = RX_HUNT;
      continue;
    }
    bool accepted = true;
    switch (state) {
      case RX_WAIT:
        if (byte == FRAME_START) {
          state = RX_SEQUENCE;
        } else if (byte == REQUEST_MARK) {
          state = RX_REQUEST_NUMBER;
        } else {
          accepted = false;
        }
        break;
      case RX_SEQUENCE:
        accepted = byte == link.expected_packet;
        state = RX_LENGTH;
        break;
      case RX_LENGTH:
        accepted = byte == length;
        state = after_length;
        received = 0;
        sum = 0;
        break;
      case RX_REQUEST_NUMBER:
        request = byte;
        state = RX_REQUEST_MARK;
        break;
      case RX_REQUEST_MARK:
        accepted = byte == REQUEST_MARK;
        state = RX_REQUEST_REPEAT;
        break;
      case RX_REQUEST_REPEAT:
        accepted = byte == request;
        state = RX_REQUEST_END;
        break;
      case RX_REQUEST_END:
        accepted = byte == REQUEST_MARK;
        if (accepted) send_requested_data(link, request);
        state = RX_WAIT;
        break;
      case RX_HUNT:
        // No byte is refused while hunting, so the rest of a broken frame adds no faults.
        for (int32_t i = 0; i < WINDOW - 1; ++i) window[i] = window[i + 1];
        window[WINDOW - 1] = byte;
        // Waiting for frame 3 of 10 bytes, the match is h 3 g 3 10. That already includes the
        // frame's own header, so reading goes on with its payload.
        if (window[0] == ANSWER_START && window[1] == link.expected_packet &&
            window[2] == FRAME_START && window[3] == window[1] && window[4] == length) {
          state = after_length;
          received = 0;
          sum = 0;
        } else if (window[0] == REQUEST_MARK && window[2] == REQUEST_MARK &&
                   window[4] == REQUEST_MARK && window[1] == window[3]) {
          // Answered even in the hunt, so that two ends that have both lost a frame can still
          // serve each other.
          send_requested_data(link, window[1]);
          for (int32_t& b : window) b = -1;  // one answer for one request
        }
        break;
      case RX_FIRST_PAYLOAD:
      case RX_PAYLOAD:
        // The buffer fills before the sum is checked, so its contents count only after
        // RX_SECURE_RECEIVED.
        buffer[received++] = static_cast<uint8_t>(byte);
        sum += static_cast<uint32_t>(byte);
        state = received == length ? RX_SUM_LOW : RX_PAYLOAD;
        break;
      case RX_SUM_LOW:
        accepted = byte == static_cast<int32_t>(sum & 0xFF);
        state = RX_SUM_HIGH;
        break;
      case RX_SUM_HIGH:
        accepted = byte == static_cast<int32_t>((sum >> 8) & 0xFF);
        if (accepted) {
          // Moves on only once both sum bytes agree, so that a request after a bad sum still names
          // this frame.
          link.expected_packet = (link.expected_packet + 1) % SECURE_BACKLOG;
          ++link.counts.frames_received;
          return RX_SECURE_RECEIVED;
        }
        break;
      default:
        VREL_FATAL("unknown rxs state");
        return RX_SECURE_FAILED;
    }
    if (!accepted) {
      send_request(link);
      state = RX_FAULT;  // the fault is counted with the next byte
    }
  }
  return RX_SECURE_FAILED;
}

void reset_secure() { reset_secure(secure); }
void tx_secure(const uint8_t* bytes, int32_t length) { tx_secure(secure, bytes, length); }
int32_t rx_secure(uint8_t* buffer, int32_t length, int32_t yield_flag) {
  return rx_secure(secure, buffer, length, yield_flag);
}
void send_requested_data(int32_t n) { send_requested_data(secure, n); }
void set_menu_timeouts() { secure.fast_timeout = MENU_LINK_TIMEOUT; }
void set_game_timeouts() { secure.fast_timeout = GAME_LINK_TIMEOUT; }

}  // namespace vrel
