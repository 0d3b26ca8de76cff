// libFuzzer target for what the two-player screen's engine reads from its
// line: the modem's replies to a command, and the partner's frames during
// the link's hand-shake (product, options, the leader's menu bytes, the
// wingman's acknowledgements, the idle step's control bytes and chat).
// Nothing may crash or hang; a reply reads as one of the engine's codes, the
// hand-shake stays at one of its steps, and the message box keeps its lines
// ended.
//
// Input: the first byte picks what is read: bits 0-2 the modem's reply (0) or
// the hand-shake's step to start at (1-7); bits 3-4 this machine's game mode,
// bit 5 its position, bits 6-7 the menu byte it has to send. Then records of
// one control byte and that many bytes (its low 7 bits): with bit 7 clear
// the partner sends them as one frame of the link, with it set as bare bytes
// on the line.
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
  if (size == 0) return 0;
  line.clear();
  vrel::modem = vrel::ModemState{};
  vrel::two_player_setup = vrel::TwoPlayerSetup{};
  vrel::two_player_setup.connection_type = vrel::TWO_PLAYER_CABLE;
  vrel::two_player_setup.player_game_mode = MODES[(data[0] >> 3) & 3];
  vrel::two_player_setup.position = (data[0] >> 5) & 1;
  vrel::serial_link_connected = 0;
  vrel::product_number = vrel::VREL_PRODUCT_NUMBER;
  vrel::initialise_modem_message_box();

  line.send(data, size, 1);

  const int32_t pick = data[0] & 7;
  if (pick == 0) {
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

  vrel::start_modem_job(vrel::MODEM_JOB_HANDSHAKE);
  vrel::modem.handshake_step = STEPS[pick - 1];
  if (vrel::modem.handshake_step != vrel::HANDSHAKE_PRODUCT) vrel::serial_link_connected = 1;
  for (int turn = 0; turn < 16 && vrel::modem.modem_message_type == vrel::MODEM_JOB_HANDSHAKE; ++turn) {
    // The branch starts the take-off's screens: the menus' own tests fly it.
    if (vrel::modem.handshake_step == vrel::HANDSHAKE_BRANCH) break;
    if (vrel::modem.handshake_step == vrel::HANDSHAKE_LEADER_SEND || vrel::modem.handshake_step == vrel::HANDSHAKE_IDLE)
      vrel::send_a_menu_byte(MENU_BYTES[data[0] >> 6]);
    vrel::run_modem_message_step();
    if (vrel::modem.handshake_step < vrel::HANDSHAKE_PRODUCT || vrel::modem.handshake_step > vrel::HANDSHAKE_IDLE)
      std::abort();
    check_box();
  }
  return 0;
}
