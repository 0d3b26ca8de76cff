// libFuzzer target for what the two-player screen's engine reads from its
// line: the modem's replies, to one command or through a job (set-up,
// answer, dial, hang-up, the player's command), and the partner's frames
// during the link's hand-shake (product, options, the leader's menu bytes,
// the wingman's acknowledgements, the idle step's control bytes and chat).
// Nothing may crash or hang; a reply reads as one of the engine's codes, the
// job and the hand-shake stay at one of their steps, and the message box
// keeps its lines ended.
//
// Input: the first byte picks what is read (its value modulo 14): the
// modem's reply to a command (0), the hand-shake from one of its steps (1-7)
// or a job (8-13). The second: bits 0-1 this machine's game mode, bit 2 its
// position, bits 3-4 the menu byte it has to send. Then records of one
// control byte and that many bytes (its low 6 bits): with bit 7 clear the
// partner sends them as one frame of the link, with it set as bare bytes on
// the line (a modem's replies). The records go before the first turn of the
// job; one with bit 6 set, and those after it, wait for the next turn (a
// modem answers a command after it, and drops what came in its silence).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/partner_line.h"
#include "library/system/clock.h"
#include "source/game_state.h"
#include "source/menus/modem_control.h"
#include "source/zknet/links.h"
#include "source/zknet/serial_link.h"

namespace {

constexpr int32_t STEPS[] = {vrel::HANDSHAKE_PRODUCT,          vrel::HANDSHAKE_WINGMAN_MAP,
                             vrel::HANDSHAKE_WINGMAN_MISSION,  vrel::HANDSHAKE_WINGMAN_TAKE_OFF,
                             vrel::HANDSHAKE_LEADER_ACKNOWLEDGE, vrel::HANDSHAKE_LEADER_LAST,
                             vrel::HANDSHAKE_IDLE};
constexpr int32_t JOBS[] = {vrel::MODEM_JOB_SET_UP,     vrel::MODEM_JOB_AUTO_ANSWER, vrel::MODEM_JOB_MANUAL_ANSWER,
                            vrel::MODEM_JOB_DIAL,       vrel::MODEM_JOB_HANG_UP,     vrel::MODEM_JOB_USER_COMMAND};
constexpr int32_t MODES[] = {vrel::GAME_MODE_COMBAT, vrel::GAME_MODE_COOPERATIVE, vrel::GAME_MODE_PILOT_GUNNER,
                             vrel::GAME_MODE_COOPERATIVE};
constexpr int32_t MENU_BYTES[] = {vrel::MENU_BYTE_NONE, vrel::MENU_BYTE_CHAT, vrel::MENU_BYTE_START_GAME,
                                  vrel::MENU_BYTE_DEBRIEF_EXIT};

void check_box() {
  if (vrel::modem.message_line < 0 || vrel::modem.message_line > vrel::MODEM_MESSAGE_LINES) std::abort();
  for (const auto& line : vrel::modem.message_lines)
    if (std::memchr(line, 0, sizeof line) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static vrel::fuzz::PartnerLine line(vrel::MENU_LINK_TIMEOUT);
  if (size < 2) return 0;
  line.clear();
  const int32_t pick = data[0] % 14;
  const uint8_t setup = data[1];
  vrel::modem = vrel::ModemState{};
  vrel::two_player_setup = vrel::TwoPlayerSetup{};
  // A job's connect goes on to the hand-shake over the modem's line.
  vrel::two_player_setup.connection_type = pick >= 8 ? vrel::TWO_PLAYER_MODEM : vrel::TWO_PLAYER_CABLE;
  vrel::two_player_setup.player_game_mode = MODES[setup & 3];
  vrel::two_player_setup.position = (setup >> 2) & 1;
  vrel::serial_link_connected = 0;
  vrel::product_number = vrel::VREL_PRODUCT_NUMBER;
  std::snprintf(vrel::modem.settings.phone_number, sizeof vrel::modem.settings.phone_number, "%s", "555 0199");
  std::snprintf(vrel::modem.settings.command_text, sizeof vrel::modem.settings.command_text, "%s", "ATI");
  vrel::initialise_modem_message_box();

  // Each turn's records, as where they start in the input.
  std::vector<std::size_t> turns{2};
  for (std::size_t at = 2; at < size;) {
    const uint8_t control = data[at];
    if ((control & 0x40) && at > turns.back()) turns.push_back(at);
    at += 1 + (control & 0x3F);
  }
  turns.push_back(size);
  std::size_t next_turn = 0;
  const auto send_turn = [&] {
    if (next_turn + 1 >= turns.size()) return;
    for (std::size_t at = turns[next_turn]; at < turns[next_turn + 1];) {
      const uint8_t control = data[at++];
      const std::size_t length = std::min<std::size_t>(control & 0x3F, size - at);
      line.send_record(data + at, length, (control & 0x80) != 0);
      at += length;
    }
    ++next_turn;
  };

  if (pick == 0) {
    while (next_turn + 1 < turns.size()) send_turn();
    std::snprintf(vrel::modem.transmit_buffer, sizeof vrel::modem.transmit_buffer, "%s", "ATDT 555\r");
    vrel::modem.reply_start_time = vrel::fast_clock();
    vrel::modem.reply_timeout = 2000;
    vrel::modem.parser.receive_init = 1;
    for (int call = 0; call < 20000; ++call) {
      const int32_t code = vrel::received_message();
      if (code < vrel::MODEM_OK || code > vrel::MODEM_INCOMPLETE) std::abort();
      if (vrel::modem.parser.length < 0 || vrel::modem.parser.length >= vrel::MODEM_REPLY_SIZE) std::abort();
      if (code == vrel::MODEM_TIMEOUT || vrel::byte_pair_waiting(line.pair.a) == 0) break;
    }
    check_box();
    return 0;
  }

  if (pick < 8) {
    vrel::start_modem_job(vrel::MODEM_JOB_HANDSHAKE);
    vrel::modem.handshake_step = STEPS[pick - 1];
    if (vrel::modem.handshake_step != vrel::HANDSHAKE_PRODUCT) vrel::serial_link_connected = 1;
  } else {
    vrel::start_modem_job(JOBS[pick - 8]);
  }
  for (int turn = 0; turn < 64 && vrel::modem.modem_message_type != vrel::MODEM_JOB_NONE; ++turn) {
    send_turn();
    // The branch starts the take-off's screens: the menus' own tests fly it.
    if (vrel::modem.modem_message_type == vrel::MODEM_JOB_HANDSHAKE &&
        vrel::modem.handshake_step == vrel::HANDSHAKE_BRANCH)
      break;
    if (vrel::modem.handshake_step == vrel::HANDSHAKE_LEADER_SEND || vrel::modem.handshake_step == vrel::HANDSHAKE_IDLE)
      vrel::send_a_menu_byte(MENU_BYTES[(setup >> 3) & 3]);
    vrel::run_modem_message_step();
    if (vrel::modem.handshake_step < vrel::HANDSHAKE_PRODUCT || vrel::modem.handshake_step > vrel::HANDSHAKE_IDLE)
      std::abort();
    if (vrel::modem.modem_message_type < vrel::MODEM_JOB_NONE ||
        vrel::modem.modem_message_type > vrel::MODEM_JOB_HANDSHAKE)
      std::abort();
    check_box();
  }
  return 0;
}
