// Our soft modem: a Hayes-style modem whose telephone line is TCP. It takes
// the AT commands the game sends (and the usual set-up commands of real
// modems, which it accepts and ignores), answers in words or numbers, dials
// "ATDT HOST:PORT" (or "a*b*c*d[*port]", which a phone field can hold), rings
// on a call to its own port and answers it by "ATA" or after S0 rings. The
// carrier is the call being up. "+++" between two silences of S12 fiftieths
// of a second returns to commands with the call kept; "ATH0" hangs up.
//
// On the line, the answering modem first sends "ANSWER\r\n" (or "BUSY\r\n"
// when it is in a call already); everything after that is the callers' data.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "library/os/byte_port.h"
#include "library/os/byte_port_device.h"
#include "library/os/tcp_socket.h"

namespace vrel {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto RING_EVERY = std::chrono::seconds(6);
constexpr int32_t COMMAND_LINE_LIMIT = 255;
constexpr std::size_t TO_TERMINAL_LIMIT = 8192;
// The markers are 8 and 6 bytes long, so a longer first line cannot come from an answering modem
// of this kind.
constexpr std::size_t MARKER_LIMIT = 32;
const char ANSWER_MARKER[] = "ANSWER\r\n";
const char BUSY_MARKER[] = "BUSY\r\n";

// Each value is both the number sent in numeric mode and the index into RESULT_TEXT, so the two
// must change together: BUSY is 7 and the eighth text.
enum Result { OK = 0, CONNECT = 1, RING = 2, NO_CARRIER = 3, ERROR = 4, BUSY = 7 };
const char* const RESULT_TEXT[] = {"OK", "CONNECT", "RING", "NO CARRIER", "ERROR",
                                   "CONNECT 1200", "NO DIALTONE", "BUSY", "NO ANSWER"};

// `dialling` waits for the TCP connection, `calling` for the marker of the other modem, and
// `answering` for a caller after ATA. `online` passes data, while `escaped` keeps the call but
// takes commands. call_ holds a socket in dialling, calling, online and escaped.
enum class Line { idle, dialling, calling, answering, online, escaped };

struct ModemSettings {
  bool echo = true;
  bool verbose = true;
  bool quiet = false;
  int32_t extended_results = 4;  // X: 0 gives a bare CONNECT
  uint8_t s[100] = {};
};

// S0 stays 0, so a call rings without being answered until ATA or a command such as ATS0=2.
ModemSettings factory_settings() {
  ModemSettings settings;
  settings.s[2] = '+';   // escape character
  settings.s[3] = '\r';  // end of a command line
  settings.s[4] = '\n';
  settings.s[5] = 8;     // backspace
  settings.s[7] = 50;    // seconds to wait for the other modem
  settings.s[12] = 50;   // escape guard time, fiftieths of a second
  return settings;
}

void send_text(int socket, const char* text) {
  send_tcp(socket, reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(std::strlen(text)));
}

// A modem without a thread of its own: time passes for it when the owner calls receive() or
// carrier(), both of which run advance(). Without those calls no caller rings, no dialled call
// connects and no deadline expires. send() takes the terminal's bytes, as call data when online
// and as commands otherwise. Echo, results and call data all queue in to_terminal_, which
// receive() empties. The object owns its three sockets.
class SoftModem final : public BytePortDevice {
 public:
  SoftModem(int listener, int32_t bound_port, int32_t baud)
      : listener_(listener), bound_port_(bound_port), baud_(baud) {}
  ~SoftModem() override {
    close_socket_descriptor(&call_);
    close_socket_descriptor(&caller_);
    close_socket_descriptor(&listener_);
  }

  int32_t receive(uint8_t* bytes, int32_t size) override {
    // Runs before the queue is emptied, so data that has just come in is returned by this same
    // call.
    advance();
    int32_t count = 0;
    while (count < size && !to_terminal_.empty()) {
      bytes[count++] = to_terminal_.front();
      to_terminal_.pop_front();
    }
    return count;
  }

  int32_t send(const uint8_t* bytes, int32_t size) override {
    if (line_ == Line::online) {
      int32_t sent = send_tcp(call_, bytes, size);
      if (sent < 0) {
        lose_call();
        // Reports the bytes as taken, since there is no call left to send them on.
        return size;
      }
      // Looks just at the part that was sent; the caller offers the rest again, and an escape
      // character seen twice would be counted twice.
      for (int32_t i = 0; i < sent; ++i) watch_for_escape(bytes[i]);
      return sent;
    }
    for (int32_t i = 0; i < size; ++i) take_command_byte(bytes[i]);
    return size;
  }

  bool carrier() override {
    advance();
    return line_ == Line::online || line_ == Line::escaped;
  }

  int32_t local_port() const override { return bound_port_; }

 private:
  // --- the line --------------------------------------------------------

  void advance() {
    Clock::time_point now = Clock::now();
    // Comes before the switch, so a new caller gives its first RING in the same step: next_ring_
    // is set to this very `now`.
    take_callers(now);
    switch (line_) {
      case Line::idle:
        ring(now);
        break;
      case Line::dialling: {
        int state = tcp_connect_state(call_);
        if (state < 0 || now >= deadline_) {
          end_call(NO_CARRIER);
        } else if (state > 0) {
          // deadline_ is not renewed, so the S7 seconds cover both the connection and the wait for
          // the marker.
          line_ = Line::calling;
          marker_.clear();
        }
        break;
      }
      case Line::calling:
        wait_for_answer(now);
        break;
      case Line::answering:
        if (now >= deadline_) end_call(NO_CARRIER);
        break;
      case Line::online:
        // The closing silence has no byte to trigger it, so it is noticed here. Any further byte
        // sent meanwhile has reset pluses_ to 0.
        if (pluses_ == 3 && now - plus_time_ >= guard_time()) {
          pluses_ = 0;
          line_ = Line::escaped;
          result(OK);
          break;
        }
        take_line_data();
        break;
      case Line::escaped:
        // Call data is not read while escaped; it waits in the socket until ATO. The loss of the
        // peer therefore has to be asked for.
        if (tcp_peer_gone(call_)) end_call(NO_CARRIER);
        break;
    }
  }

  void take_callers(Clock::time_point now) {
    for (int caller; (caller = accept_tcp(listener_)) >= 0;) {
      // ATA enters this state only when no caller is ringing, so caller_ holds no socket that
      // would be overwritten. answer() sets the line online, and a second caller in the same loop
      // gets the busy marker.
      if (line_ == Line::answering) {
        caller_ = caller;
        answer();
      } else if (line_ == Line::idle && caller_ < 0) {
        caller_ = caller;
        settings_.s[1] = 0;
        next_ring_ = now;
      } else {
        send_text(caller, BUSY_MARKER);
        close_socket_descriptor(&caller);
      }
    }
  }

  void ring(Clock::time_point now) {
    if (caller_ < 0) return;
    if (tcp_peer_gone(caller_)) {  // the caller gave up
      close_socket_descriptor(&caller_);
      settings_.s[1] = 0;
      return;
    }
    if (now < next_ring_) return;
    next_ring_ = now + RING_EVERY;
    result(RING);
    // Stops at 255, where the byte would wrap to 0 and the count start again.
    if (settings_.s[1] < 255) ++settings_.s[1];
    // With S0=2 the first RING makes S1 1, and the second, six seconds later, makes it 2 and
    // answers.
    if (settings_.s[0] > 0 && settings_.s[1] >= settings_.s[0]) answer();
  }

  void answer() {
    send_text(caller_, ANSWER_MARKER);
    call_ = caller_;
    // The socket has moved to call_; left in both fields, it would be closed twice.
    caller_ = -1;
    settings_.s[1] = 0;
    go_online();
  }

  void go_online() {
    line_ = Line::online;
    pluses_ = 0;
    // The silence before an escape is counted from here, so a '+' sent straight after CONNECT or
    // ATO is plain data.
    last_terminal_byte_ = Clock::now();
    connect_result();
  }

  // Read one byte at a time, so that the callers' first data stays in the
  // stream for the online side.
  void wait_for_answer(Clock::time_point now) {
    for (;;) {
      uint8_t byte;
      int32_t got = receive_tcp(call_, &byte, 1);
      // The size test bounds a peer that keeps sending without a newline.
      if (got < 0 || marker_.size() > MARKER_LIMIT) return end_call(NO_CARRIER);
      if (got == 0) break;
      marker_ += static_cast<char>(byte);
      if (byte != '\n') continue;
      if (marker_ == ANSWER_MARKER) return go_online();
      return end_call(marker_ == BUSY_MARKER ? BUSY : NO_CARRIER);
    }
    if (now >= deadline_) end_call(NO_CARRIER);
  }

  void take_line_data() {
    uint8_t bytes[1024];
    // The limit is tested before each block, so the queue can reach 8191 + 1024 = 9215 bytes. What
    // is not read stays in the socket, and TCP slows the sender down.
    while (to_terminal_.size() < TO_TERMINAL_LIMIT) {
      int32_t got = receive_tcp(call_, bytes, sizeof bytes);
      // Bytes already queued are kept, so the terminal reads them ahead of the NO CARRIER.
      if (got < 0) return lose_call();
      if (got == 0) return;
      to_terminal_.insert(to_terminal_.end(), bytes, bytes + got);
    }
  }

  void lose_call() { end_call(NO_CARRIER); }

  void end_call(int32_t code) {
    close_socket_descriptor(&call_);
    line_ = Line::idle;
    result(code);
  }

  // Gives no result of its own, as ATH0 and ATZ get the OK at the end of their command line. A
  // ringing caller is dropped too, unlike in hang_up_call_only().
  void hang_up() {
    close_socket_descriptor(&call_);
    close_socket_descriptor(&caller_);
    settings_.s[1] = 0;
    line_ = Line::idle;
  }

  std::chrono::milliseconds guard_time() const {
    // One fiftieth is 20 ms: the factory value of 50 makes a second, and the largest, 255, makes
    // 5.1 seconds.
    return std::chrono::milliseconds(settings_.s[12] * 20);
  }

  // Escape: a silence, three escape characters close together, a silence.
  void watch_for_escape(uint8_t byte) {
    Clock::time_point now = Clock::now();
    // An S2 above 127 turns the escape off.
    if (byte != settings_.s[2] || settings_.s[2] > 127) {
      pluses_ = 0;
    } else if (pluses_ == 0) {
      // With a guard time of 1 s, a last byte at 0.5 s and pluses at 2.0, 2.1 and 2.2 s count 1,
      // 2, 3, and advance() escapes from 3.2 s on. A plus after a shorter silence does not start
      // the count, and a fourth one resets it. The pluses themselves have already gone to the
      // other side.
      pluses_ = now - last_terminal_byte_ >= guard_time() ? 1 : 0;
    } else if (pluses_ < 3 && now - plus_time_ < guard_time()) {
      ++pluses_;
    } else {
      pluses_ = 0;
    }
    plus_time_ = now;
    last_terminal_byte_ = now;
  }

  // --- commands --------------------------------------------------------

  void take_command_byte(uint8_t byte) {
    if (line_ == Line::dialling || line_ == Line::calling || line_ == Line::answering) {
      // A key pressed while the modem waits for the other one gives up.
      close_socket_descriptor(&caller_);
      end_call(NO_CARRIER);
      return;
    }
    if (settings_.echo) echo(byte);
    // Outside a command line, bytes are echoed and skipped until an A is directly followed by a T,
    // in either case.
    if (!in_command_) {
      if ((byte == 'T' || byte == 't') && (previous_ == 'A' || previous_ == 'a')) {
        in_command_ = true;
        command_.clear();
      }
      previous_ = byte;
      return;
    }
    // The registers are tested before the printable range, so S3 or S5 still works when set to a
    // printable character.
    if (byte == settings_.s[3]) {
      in_command_ = false;
      previous_ = 0;
      run_command_line();
    } else if (byte == settings_.s[5]) {
      if (!command_.empty()) command_.pop_back();
    } else if (byte >= ' ' && byte < 127) {
      // Lets the line grow to 256 characters, one over the limit; that extra one is how
      // run_command_line() knows to answer ERROR.
      if (static_cast<int32_t>(command_.size()) <= COMMAND_LINE_LIMIT) command_ += static_cast<char>(byte);
    }
  }

  void echo(uint8_t byte) {
    // A full queue drops the byte. Results come this way too, so they can be lost when the
    // terminal does not read.
    if (to_terminal_.size() < TO_TERMINAL_LIMIT) to_terminal_.push_back(byte);
  }

  // Without a digit it returns false and leaves `*value` alone, so a caller that starts from 0
  // treats ATH as ATH0.
  static bool read_number(const std::string& text, std::size_t* at, int32_t* value) {
    if (*at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[*at]))) return false;
    int32_t n = 0;
    while (*at < text.size() && std::isdigit(static_cast<unsigned char>(text[*at]))) {
      n = n * 10 + (text[(*at)++] - '0');
      // Capping prevents overflow while the remaining digits are still consumed; 999 is above the
      // ranges the callers accept.
      if (n > 999) n = 999;
    }
    *value = n;
    return true;
  }

  // Commands act as they are read, and an error does not undo earlier ones: ATE0J turns the echo
  // off and then answers ERROR. An empty line gives OK. A, D and a successful O return early,
  // since their result is a CONNECT or a failure, perhaps much later.
  void run_command_line() {
    if (static_cast<int32_t>(command_.size()) > COMMAND_LINE_LIMIT) return result(ERROR);
    std::string text;
    for (char c : command_) {
      if (c != ' ') text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::size_t at = 0;
    while (at < text.size()) {
      char c = text[at++];
      int32_t n = 0;
      switch (c) {
        // Reads the number for the one-letter commands first, so that even those ignored below
        // have it consumed.
        case 'E': case 'V': case 'Q': case 'X': case 'H': case 'Z': case 'I': case 'O':
        case 'L': case 'M': case 'W': case 'B': case 'N': case 'Y': case 'P': case 'T':
          read_number(text, &at, &n);
          if (n > 7) return result(ERROR);
          break;
        default:
          break;
      }
      switch (c) {
        case 'E': settings_.echo = n != 0; break;
        case 'V': settings_.verbose = n != 0; break;
        case 'Q': settings_.quiet = n != 0; break;
        case 'X': settings_.extended_results = n; break;
        case 'H':
          // H1 is accepted without effect.
          if (n > 1) return result(ERROR);
          if (n == 0) hang_up();
          break;
        case 'Z':
          hang_up();
          settings_ = factory_settings();
          break;
        case 'I': information(); break;
        case 'L': case 'M': case 'W': case 'B': case 'N': case 'Y': case 'P': case 'T': break;
        case 'O':
          if (line_ != Line::escaped) return result(NO_CARRIER);
          return go_online();
        case 'A':
          if (line_ == Line::escaped) return result(ERROR);
          hang_up_call_only();
          // A caller already ringing is answered at once; otherwise take_callers() has S7 seconds
          // to find one.
          if (caller_ >= 0) return answer();
          line_ = Line::answering;
          deadline_ = Clock::now() + std::chrono::seconds(settings_.s[7]);
          return;
        case 'D':
          // The rest of the line is the number, so no command can follow a D.
          return dial(text.substr(at));
        case 'S':
          if (!registers(text, &at)) return result(ERROR);
          break;
        case '&': case '%': case '\\':
          if (at >= text.size() || !std::isalpha(static_cast<unsigned char>(text[at]))) {
            return result(ERROR);
          }
          // Of these prefixed commands just &F acts; AT&K3 is read past and gives OK.
          if (c == '&' && text[at] == 'F') {
            hang_up_call_only();
            settings_ = factory_settings();
          }
          ++at;
          read_number(text, &at, &n);
          break;
        case '+': case '#': case '-': case '*':
          // An extended command: its name, then "=value" or "?".
          while (at < text.size() && std::strchr("+#-*;", text[at]) == nullptr) ++at;
          break;
        case ';':
          break;
        default:
          return result(ERROR);
      }
    }
    result(OK);
  }

  // Only the call's own socket; a ringing caller stays for ATA.
  void hang_up_call_only() {
    if (line_ != Line::idle) {
      close_socket_descriptor(&call_);
      line_ = Line::idle;
    }
  }

  bool registers(const std::string& text, std::size_t* at) {
    int32_t number = 0;
    // 99 is the last index of `s`, and a register name alone, as in ATS0, is an error.
    if (!read_number(text, at, &number) || number > 99 || *at >= text.size()) return false;
    if (text[*at] == '?') {
      ++*at;
      char value[16];
      std::snprintf(value, sizeof value, "%03d", settings_.s[number]);
      if (settings_.verbose) terminal_text("\r\n");
      terminal_text(value);
      terminal_text("\r\n");
      return true;
    }
    if (text[*at] != '=') return false;
    ++*at;
    int32_t value = 0;
    // Values must fit the register's byte, so ATS7=300 is refused and S7 keeps its value.
    if (!read_number(text, at, &value) || value > 255) return false;
    settings_.s[number] = static_cast<uint8_t>(value);
    return true;
  }

  void information() {
    if (settings_.verbose) terminal_text("\r\n");
    terminal_text("Vrel soft modem");
    terminal_text("\r\n");
  }

  // "HOST:PORT", "HOST" (the usual port) or the digits-and-stars form.
  void dial(const std::string& rest) {
    std::size_t at = 0;
    if (at < rest.size() && (rest[at] == 'T' || rest[at] == 'P')) ++at;
    std::string number;
    for (; at < rest.size(); ++at) {
      char c = rest[at];
      if (c == ';' || c == ',' || c == 'W' || c == '@' || c == '!') continue;
      number += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (line_ != Line::idle || number.empty()) return result(ERROR);
    std::string address = number;
    if (number.find(':') == std::string::npos) {
      int stars = 0;
      for (char& c : address) {
        // The first three stars become dots and the fourth a colon: a*b*c*d*77 turns into
        // a.b.c.d:77, while a*b*c*d gets the usual port below.
        if (c == '*') c = ++stars == 4 ? ':' : '.';
      }
      if (address.find(':') == std::string::npos) {
        // Appended in two steps: g++ 12 sees a false overlap in ":" + to_string().
        address += ':';
        address += std::to_string(SOFT_MODEM_PORT);
      }
    }
    HostPort where;
    if (!parse_host_port(address.c_str(), false, "", &where) || where.port == 0) {
      return result(ERROR);
    }
    // Dialling takes the line, so a call still ringing is dropped.
    close_socket_descriptor(&caller_);
    char ignored[128];
    call_ = connect_tcp(where, ignored, sizeof ignored);
    // A failure to start is reported at once; otherwise nothing is said here, and advance() gives
    // the result once the connection or the deadline decides.
    if (call_ < 0) return result(NO_CARRIER);
    line_ = Line::dialling;
    deadline_ = Clock::now() + std::chrono::seconds(settings_.s[7]);
  }

  // --- results ---------------------------------------------------------

  void terminal_text(const char* text) {
    for (; *text; ++text) echo(static_cast<uint8_t>(*text));
  }

  void result(int32_t code) {
    if (settings_.quiet) return;
    // Numeric mode sends the bare number and a carriage return, so NO CARRIER is "3\r".
    if (!settings_.verbose) {
      terminal_text(std::to_string(code).c_str());
      terminal_text("\r");
      return;
    }
    terminal_text("\r\n");
    terminal_text(RESULT_TEXT[code]);
    terminal_text("\r\n");
  }

  void connect_result() {
    if (settings_.quiet) return;
    if (!settings_.verbose || settings_.extended_results == 0) return result(CONNECT);
    // baud_ serves only for this text; it does not pace the data.
    std::string text = "\r\nCONNECT " + std::to_string(baud_) + "\r\n";
    terminal_text(text.c_str());
  }

  int listener_;
  int32_t bound_port_;
  int32_t baud_;
  ModemSettings settings_ = factory_settings();
  Line line_ = Line::idle;
  int call_ = -1;    // the call: dialled, or answered
  int caller_ = -1;  // a call ringing, not answered yet
  Clock::time_point deadline_{};
  Clock::time_point next_ring_{};
  std::string marker_;
  std::deque<uint8_t> to_terminal_;
  bool in_command_ = false;
  // Cleared at the end of a command line, so the next one needs its own A.
  uint8_t previous_ = 0;
  std::string command_;
  int32_t pluses_ = 0;
  // The time of the last byte sent in the call, whether or not it was an escape character.
  Clock::time_point plus_time_{};
  Clock::time_point last_terminal_byte_{};
};

}  // namespace

std::unique_ptr<BytePortDevice> open_soft_modem(const char* address, int32_t baud, char* error,
                                                std::size_t error_size) {
  // An empty address keeps this default: the usual port on every IPv4 interface.
  HostPort where{"0.0.0.0", SOFT_MODEM_PORT};
  if (address[0] != '\0' && !parse_host_port(address, true, "0.0.0.0", &where)) {
    std::snprintf(error, error_size, "\"modem:%s\" is not modem:[HOST:]PORT", address);
    return nullptr;
  }
  int32_t bound = 0;
  int listener = listen_tcp(where, &bound, error, error_size);
  if (listener < 0) return nullptr;
  // The modem takes over the listener and closes it; `bound` is what local_port() reports.
  return std::make_unique<SoftModem>(listener, bound, baud);
}

}  // namespace vrel
