/*
 * Links two machines over a modem or a serial cable and agrees the game's options and menu presses
 * with the partner. The work is cut into jobs, and run_modem_message_step gives the current one a
 * short turn on the message thread, so a job keeps its place in the sequencer and counter fields
 * of `modem` between turns. A modem job sends a command, polls for its reply in later turns and
 * moves on by the reply's code. A CONNECT, or the start of a cable game, leads to
 * init_send_game_menu_data and the hand-shake job, whose place is handshake_step. Menu presses
 * reach that job through a small byte queue, and a failed link ends in hang_up_the_phone, which
 * resets the hand-shake for the next try.
 */
#include "source/menus/modem_control.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/system/clock.h"
#include "library/system/exit_list.h"
#include "library/system/input.h"
#include "library/system/secure_link.h"
#include "library/system/serial_comms.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"
#include "source/menus/debrief.h"
#include "source/menus/game_flow.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_screens.h"
#include "source/menus/mission_select.h"
#include "source/menus/modem_screen.h"
#include "source/menus/network_screen.h"
#include "source/models/arcade_model.h"
#include "source/zknet/links.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/serial_link.h"

namespace vrel {

ModemState modem{};

namespace {

// The waits are in clock steps, 200 to the second as PARTNER_START_WAIT shows: 2000 is ten
// seconds, 60000 five minutes, 18000 ninety seconds and 240 a little over one second.
constexpr int32_t SET_UP_TIMEOUT = 2000;
constexpr int32_t AUTO_ANSWER_TIMEOUT = 60000;
constexpr int32_t ANSWER_TIMEOUT = 18000;
constexpr int32_t HANG_UP_TIMEOUT = 240;
// A Hayes modem takes "+++" as an escape only with silence around it, by default one second; 240
// steps are 1.2 seconds.
constexpr int32_t ESCAPE_SILENCE = 240;
constexpr int32_t HANG_UP_TRIES = 3;
// Three hang-up tries of 240 steps' silence and 240 steps' reply wait, then the 240 for ATS0=0,
// come to 1680 steps, so the whole sequence fits in this limit.
constexpr int32_t EXIT_HANG_UP_WAIT = 2000;
constexpr int32_t HANG_UP_REQUEST_WAIT = 200;
constexpr int32_t IDLE_SLEEP = 100;
constexpr int32_t MODEM_THREAD_PRIORITY = 1000;
constexpr int32_t HANG_UP_ESCAPE_WAIT = 3;  // modem_command_cntr while the escape's silence runs
constexpr int32_t HANGUP_REQUESTED = 2;
constexpr int32_t ZARNOK_HELICOPTER = 64;
constexpr int32_t PARTNER_START_WAIT = 60 * 200;  // a minute of clock steps
// Used to filter both the recalled and the dialled numbers. It holds no blank and no carriage
// return, so a number cannot end the dial command early.
constexpr const char* PHONE_CHARACTERS = "%*+,-0123456789\\";

// A set is the name shown to the player, a bar, then setup commands each closed by a bar.
// load_modem_commands writes these to the preferences where a set is missing.
constexpr const char* DEFAULT_SETS[5] = {
    "Hayes Compatible|AT&FE0&C1%C0|ATS0=0|",
    "US Robotics|AT&F1E0&C1&K0|ATS0=0|",
    "Practical Peripherals|AT&F1E0&C1&K3S46=0|ATS0=0|",
    "Hayes DSVD|AT&FE0&C1%C0|AT-SSE=1#VLS=5|ATS0=0|",
    "ZyXEL|AT&FE0X7&K1|ATS0=0|",
};

// The verbose replies by code; the first that a reply begins with is its
// code. "NO ANSWER" is here too, so that a dial that is not answered ends
// at once instead of at its time-out.
constexpr const char* VERBOSE_REPLIES[] = {"OK",    "CONNECT",      "RING",        "NO CARRIER", "ERROR",
                                           "CONNECT 1200", "NO DIALTONE", "BUSY",       "NO ANSWER"};

// Words for the results that are not a modem's own reply; the reply codes have theirs in
// VERBOSE_REPLIES and fall to the default here.
const char* code_text(int32_t code) {
  switch (code) {
    case MODEM_DATA_LINK_LOST: return "Data link lost - Resetting";
    case MODEM_NO_CONNECTION: return "No connection - Aborting";
    case MODEM_CHECKSUM_ERROR: return "Checksum Error!";
    case MODEM_UNEXPECTED: return "Unexpected reply";
    case MODEM_NO_MATCH: return " ";
    case MODEM_PORT_ERROR: return "Transmission error!";
    case MODEM_TIMEOUT: return "Timeout error!";
    case MODEM_ESCAPE: return "Esc pressed, aborted";
    default: return "Unknown error!";
  }
}

// MODEM_PORT_ERROR is not in the list, so answer_or_dial tests for it separately. RING, OK and an
// unmatched line are no failure and leave the wait running.
bool is_failure_reply(int32_t code) {
  return code == MODEM_NO_CARRIER || code == MODEM_ERROR || code == MODEM_NO_DIALTONE ||
         code == MODEM_BUSY || code == MODEM_NO_ANSWER || code == MODEM_TIMEOUT;
}
bool is_connect_reply(int32_t code) { return code == MODEM_CONNECT || code == MODEM_CONNECT_1200; }

// A text shorter than the start fails at its terminator. An empty start matches everything, which
// is why received_message checks for an empty line before it looks for an echo.
bool starts_without_case(const char* text, const char* start) {
  for (; *start; ++text, ++start) {
    if (std::toupper(static_cast<unsigned char>(*text)) != std::toupper(static_cast<unsigned char>(*start))) {
      return false;
    }
  }
  return true;
}

// Cut to fit: the box's lines are shorter than a port's error or a reply.
void copy_text(char* to, std::size_t size, const char* from) {
  const std::size_t length = strnlen(from, size - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

// The parser's other flags are cleared by received_message on its next call, because receive_init
// is set. The buffer is emptied here at once, so no old reply can be read in between.
void reset_parser() {
  modem.parser.receive_init = 1;
  modem.parser.length = 0;
  modem.parser.buffer[0] = '\0';
}

// Leaves handshake_step and modem_command_cntr alone: a hand-shake step that ends the job sets the
// next step itself, and start_modem_job clears the counter.
void end_job() {
  modem.modem_message_type = MODEM_JOB_NONE;
  modem.modem_command_sequencer = 0;
  modem.awaiting_reply = 0;
}

// The line without the carriage returns and line feeds before it.
const char* reply_line() {
  // The result points into the parser's buffer, so it must be used before the next received byte
  // or reset_parser changes it.
  const char* line = modem.parser.buffer;
  while (*line == '\r' || *line == '\n') ++line;
  return line;
}

// A complete reply's code, 19 while a reply is awaited and none is complete.
int32_t take_reply() {
  const int32_t code = received_message();
  if (code != MODEM_INCOMPLETE) {
    // With this cleared, the job's next turn sends its next command instead of polling again. A
    // time-out or a port error counts as a reply here too.
    modem.awaiting_reply = 0;
    modem.reply_received = 1;
    modem.last_reply = code;
  }
  return code;
}

// Escape to commands and hang up (command_mode_then_hang_up): 0 while in
// hand, then 1 done or -1 ended with an error.
int32_t command_mode_then_hang_up(int32_t final) {
  int32_t result = 0;
  // The counter runs 0, 3, 1 and then 2 when the modem was set to answer by itself. Each call does
  // one step, so the caller keeps calling until the result is not 0.
  switch (modem.modem_command_cntr) {
    case 0:
      copy_text(modem.transmit_buffer, sizeof modem.transmit_buffer, "+++");
      // Sent directly and not through send_modem_command, which would start a wait for a reply;
      // the escape takes no carriage return and its answer is dropped in the silence.
      put_serial_string("+++");
      add_modem_message_line("+++");
      modem.wait_start = fast_clock();
      modem.modem_command_cntr = HANG_UP_ESCAPE_WAIT;
      break;
    case HANG_UP_ESCAPE_WAIT:
      // Whatever arrives in the silence is dropped.
      while (get_serial_char() >= 0) {
      }
      // Errors raised during the silence would otherwise be reported as a port error against the
      // ATH0 that follows.
      clear_serial_comms_error_flags();
      if (steps_between(modem.wait_start, fast_clock()) >= ESCAPE_SILENCE) modem.modem_command_cntr = 1;
      break;
    case 1: {
      // The first turn in this step sends the command and the later ones poll for its reply, told
      // apart by awaiting_reply.
      if (!modem.awaiting_reply) {
        send_modem_command("ATH0\r", HANG_UP_TIMEOUT);
        break;
      }
      const int32_t code = take_reply();
      if (code == MODEM_INCOMPLETE) break;
      report_modem_response(code, 1, 0);
      if (code == MODEM_OK) {
        // A modem left with ATS0=1 would pick up the next call by itself, so the hang-up goes on
        // to ATS0=0.
        if (modem.auto_to_manual_answer_flag) {
          modem.modem_command_cntr = 2;
        } else {
          result = 1;
        }
      } else if (--modem.modem_tries_counter <= 0) {
        // A modem that keeps refusing is given up on after its tries too.
        modem.modem_hangup_error = 1;
        result = -1;
      } else {
        // Back to a fresh escape. The counter starts at HANG_UP_TRIES, so refusals take it from 3
        // to 2, then 1, and the third gives up.
        modem.modem_command_cntr = 0;
      }
      break;
    }
    case 2: {
      if (!modem.awaiting_reply) {
        send_modem_command("ATS0=0\r", HANG_UP_TIMEOUT);
        break;
      }
      const int32_t code = take_reply();
      if (code == MODEM_INCOMPLETE) break;
      report_modem_response(code, 1, 0);
      // Without an OK the flag stays, so the next hang-up sends ATS0=0 again. The result is 1
      // either way, since the line itself is already down.
      if (code == MODEM_OK) modem.auto_to_manual_answer_flag = 0;
      result = 1;
      break;
    }
    default:
      modem.modem_command_cntr = 0;
      break;
  }
  if (result != 0) {
    modem.modem_hangup_done = 1;
    modem.modem_command_cntr = 0;
    // As a job of its own the hang-up ends the job here; as the first stage of another job it must
    // leave that job running.
    if (final) {
      modem.marks.hang_up_button = 0;
      end_job();
    }
  }
  return result;
}

// Releases the button mark of the job that failed and lets the player choose a connection again.
// It does not end the job, as an auto answer still has a hang-up step to run.
void job_failed_back_to_choice(int32_t* button) {
  *button = 0;
  modem.marks.connection_choice_enabled = 1;
}

// For a modem this runs at CONNECT and again when the partner's product arrives. The start button
// it enables the first time is switched off at once by init_send_game_menu_data.
void link_up() {
  serial_link_connected = 1;
  modem.marks.start_button_enabled = 1;
}

// Stage 0 gets the modem off the line and into command mode; after it each command of the chosen
// set is sent and its reply awaited before the next.
void modem_setup() {
  switch (modem.modem_command_sequencer) {
    case 0: {
      const int32_t done = command_mode_then_hang_up(0);
      if (done == 0) return;
      if (done < 0) {
        // The hang-up returns just -1, so the reason is taken from the last reply that take_reply
        // stored.
        const int32_t code = modem.last_reply;
        const char* text = code == MODEM_TIMEOUT || code == MODEM_PORT_ERROR ? "No reply" : code_text(code);
        char line[MODEM_MESSAGE_LINE_SIZE];
        std::snprintf(line, sizeof line, "%s, reset modem and retry", text);
        add_modem_message_line(line);
        end_job();
        return;
      }
      // The same counter held the hang-up's step; from here it is the index into
      // modem_setup_commands.
      modem.modem_command_cntr = 0;
      modem.modem_command_sequencer = 1;
      return;
    }
    default: {
      if (!modem.awaiting_reply) {
        // With two commands the counter is 0 and 1 for the sends, and the turn that finds it at 2
        // ends the job. An empty set ends at once.
        if (modem.modem_command_cntr >= modem.modem_command_number) {
          end_job();
          return;
        }
        send_modem_command(modem.modem_setup_commands[modem.modem_command_cntr], SET_UP_TIMEOUT);
        return;
      }
      const int32_t code = take_reply();
      if (code == MODEM_INCOMPLETE) return;
      report_modem_response(code, 1, 0);
      // A refused command is reported in the box but does not stop the setup; the next one is
      // still sent.
      ++modem.modem_command_cntr;
      return;
    }
  }
}

// Jobs 2, 3 and 4 share their shape: hang up, send, then wait for CONNECT.
void answer_or_dial(int32_t* button, const char* announce, const char* command, int32_t timeout,
                    bool hang_up_first, bool hang_up_after_failure) {
  // Stage 0 hangs up, stage 1 sends the command and stage 2 waits for the call's outcome. `button`
  // points at the mark of the button that started the job, so a failure can release it.
  switch (modem.modem_command_sequencer) {
    case 0: {
      if (!hang_up_first) {
        modem.modem_command_sequencer = 1;
        return;
      }
      const int32_t done = command_mode_then_hang_up(0);
      if (done < 0) {
        job_failed_back_to_choice(button);
        end_job();
      } else if (done > 0) {
        modem.modem_command_sequencer = 1;
      }
      return;
    }
    case 1:
      // A dial whose number has no usable character arrives here with an empty command; nothing is
      // sent and the player is back at the choice.
      if (command[0] == '\0') {
        job_failed_back_to_choice(button);
        end_job();
        return;
      }
      add_modem_message_line(announce);
      send_modem_command(command, timeout);
      // Noted as soon as ATS0=1 goes out, so that any later hang-up knows it has to send ATS0=0.
      if (modem.modem_message_type == MODEM_JOB_AUTO_ANSWER) modem.auto_to_manual_answer_flag = 1;
      modem.modem_command_sequencer = 2;
      return;
    default: {
      const int32_t code = take_reply();
      if (code == MODEM_INCOMPLETE) return;
      // OK is not demanded here: the answer hoped for is CONNECT, and an "unexpected reply" line
      // after it would mislead.
      report_modem_response(code, 0, 0);
      if (is_connect_reply(code)) {
        link_up();
        // This puts the hand-shake job in place of the present one, so no end_job is needed on
        // this path.
        init_send_game_menu_data();
      } else if (is_failure_reply(code) || code == MODEM_PORT_ERROR) {
        job_failed_back_to_choice(button);
        if (hang_up_after_failure) {
          modem.modem_message_type = MODEM_JOB_HANG_UP;
          modem.modem_command_sequencer = 0;
          // Step 2 skips the escape and ATH0, as no call was set up, and just sends ATS0=0.
          // take_reply has cleared awaiting_reply, so the command goes out on the next turn.
          modem.modem_command_cntr = 2;
        } else {
          end_job();
        }
      } else {
        // A ring, or a reply the wait does not end on: wait on.
        modem.awaiting_reply = 1;
        // The start time is not renewed, so the limit still counts from the command. For an auto
        // answer the OK to ATS0=1, each RING and the CONNECT share one wait of 60000 steps.
        reset_parser();
      }
      return;
    }
  }
}

// The first turn sends the player's text with a carriage return added; later turns poll, and the
// first complete reply, error or time-out ends the job and releases the button.
void send_user_modem_command() {
  if (modem.modem_command_sequencer == 0) {
    char command[CHAT_TEXT_BYTES + 2];
    std::snprintf(command, sizeof command, "%s\r", modem.settings.command_text);
    send_modem_command(command, ANSWER_TIMEOUT);
    modem.modem_command_sequencer = 1;
    return;
  }
  const int32_t code = take_reply();
  if (code == MODEM_INCOMPLETE) return;
  report_modem_response(code, 0, 0);
  modem.marks.command_button = 0;
  end_job();
}

// --- the hand-shake ---------------------------------------------------------

// The partner pressed it: the event carries the remote mark and is never sent back.
void press_remotely(int32_t byte, int32_t value = 0) {
  modem.last_replayed_byte = byte;
  InputEvent event{EVENT_ACTION, value, 0, -1, 0};
  // A press whose button does not exist is dropped; the caller is not told.
  switch (byte) {
    case MENU_BYTE_VURAV:
      if (world_screen_vurav_button) notify_map_vurav_button(world_screen_vurav_button, &event);
      break;
    case MENU_BYTE_AFGHAN:
      if (world_screen_afghan_button) notify_map_afghan_button(world_screen_afghan_button, &event);
      break;
    case MENU_BYTE_COMMIT:
      // The mission is the line the leader's mirrors selected here.
      event.x = mission_selection_list ? mission_selection_list->text.selected_line : -1;
      if (mission_selection_load_button) notify(mission_selection_load_button, &event);
      break;
    case MENU_BYTE_TAKE_OFF:
      if (map_takeoff_button) notify(map_takeoff_button, &event);
      break;
    case MENU_BYTE_START_GAME:
      if (start_game_button) notify(start_game_button, &event);
      break;
    case MENU_BYTE_DEBRIEF_EXIT:
      notify_debrief_exit_button(nullptr, &event);
      break;
    default:
      // The byte carries the row as an offset: MENU_BYTE_FIRST_LINE + 2 selects row 2. The info
      // box is brought up to date first, then the list gets the row in the event's x.
      if (byte >= MENU_BYTE_FIRST_LINE && byte <= MENU_BYTE_LAST_LINE && mission_selection_list) {
        update_mission_select_info_box(byte - MENU_BYTE_FIRST_LINE);
        event.x = byte - MENU_BYTE_FIRST_LINE;
        notify_mission_selection_list(mission_selection_list, &event);
      } else if (byte == MENU_BYTE_NO_LINE && mission_selection_list) {
        update_mission_select_info_box(-1);
      }
      break;
  }
}

// The two cooperative modes share one name, since the player knows no difference. A number outside
// the table or an empty slot gives "?", so the result can go straight into a format.
const char* mode_name(int32_t mode) {
  if (mode == GAME_MODE_ZARNOK_COOPERATIVE) mode = GAME_MODE_COOPERATIVE;
  const char* name = mode >= 0 && mode < GAME_MODE_NAMES ? game_mode_names[mode] : nullptr;
  return name ? name : "?";
}

const char* position_label(int32_t mode, int32_t position) {
  if (mode == GAME_MODE_PILOT_GUNNER) return position == 0 ? "Pilot" : "WSO";
  return position == 0 ? "Player 1" : "Player 2";
}

// The order is that of the array in handshake_options: mode, position, weather, start time,
// difficulty, speech. These bytes come from the other machine and are copied into the setup and
// used for names, so a value out of range refuses the whole set.
bool partner_options_valid(const uint8_t* o) {
  const bool mode = o[0] == GAME_MODE_COMBAT || o[0] == GAME_MODE_COOPERATIVE ||
                    o[0] == GAME_MODE_PILOT_GUNNER || o[0] == GAME_MODE_ZARNOK_COOPERATIVE;
  return mode && o[1] <= 1 && o[2] <= 3 && o[3] <= 1 && o[4] <= 1 && o[5] <= 1;
}

void handshake_product() {
  const uint8_t mine[2] = {static_cast<uint8_t>(product_number), MENU_HANDSHAKE_VERSION};
  tx_secure(mine, 2);
  uint8_t theirs[2];
  // The other player presses Start Game when he has walked over to his
  // machine: the partner's product is awaited a minute, each try asking
  // again for what was sent before his end was listening.
  const int32_t start = fast_clock();
  int32_t result = RX_SECURE_FAILED;
  do {
    // A missing answer is tried again, while a lost carrier leaves the loop at once. A hang-up
    // from elsewhere changes the job type and ends the wait as well.
    result = rx_secure(theirs, 2, RX_SLEEP);
  } while (result == RX_SECURE_FAILED && modem.modem_message_type == MODEM_JOB_HANDSHAKE && !end_threading &&
           steps_between(start, fast_clock()) < PARTNER_START_WAIT);
  if (!do_the_necessary_checks(result)) return;
  link_up();
  add_modem_message_line("Machines linked");
  modem.second_pc_product_number = theirs[0];
  modem.second_pc_version = theirs[1];
  // The version matters for this product alone: 1 is turned away and the phone hung up, any other
  // goes on to the options.
  if (theirs[0] == ZARNOK_PRODUCT_NUMBER) {
    if (theirs[1] == 1) {
      add_modem_message_line("Old Zarnok detected - Incompatible data protocols");
      add_modem_message_line("Update Zarnok with compatible version");
      add_modem_message_line("supplied on Vrel CD");
      hang_up_the_phone();
      return;
    }
    add_modem_message_line("Zarnok detected");
  } else if (theirs[0] != VREL_PRODUCT_NUMBER) {
    add_modem_message_line("Unknown product detected");
    hang_up_the_phone();
    return;
  }
  enable_modem_messages();
  modem.handshake_step = HANDSHAKE_OPTIONS;
}

// The link and the job stay up. In the idle step the players can chat, change their options and
// press start again, which goes back to HANDSHAKE_PRODUCT.
void refuse_options() {
  modem.marks.start_button_enabled = 1;
  modem.handshake_step = HANDSHAKE_IDLE;
}

void handshake_options() {
  TwoPlayerSetup& s = two_player_setup;
  const uint8_t mine[6] = {static_cast<uint8_t>(s.player_game_mode), static_cast<uint8_t>(s.position),
                           static_cast<uint8_t>(s.weather),    static_cast<uint8_t>(s.start_time),
                           static_cast<uint8_t>(s.difficulty), modem.settings.speech};
  // Two machines in this step both send before they receive, so neither begins by waiting for the
  // other. The count and order of the bytes are part of the protocol and must match on both sides.
  tx_secure(mine, 6);
  add_modem_message_line("Menu data sent");
  uint8_t* theirs = modem.partner_options;
  if (!do_the_necessary_checks(rx_secure(theirs, 6, RX_SLEEP))) return;
  add_modem_message_line("Received other machine's menu data");
  const bool zarnok = modem.second_pc_product_number == ZARNOK_PRODUCT_NUMBER;
  char line[MODEM_MESSAGE_LINE_SIZE];
  // Checked before anything else reads the bytes, as the mode is turned into a name below and the
  // rest may be copied into the setup.
  if (!partner_options_valid(theirs)) {
    ++modem.options_refused;
    add_modem_message_line(code_text(MODEM_UNEXPECTED));
    refuse_options();
    return;
  }
  if (zarnok && s.player_game_mode == GAME_MODE_PILOT_GUNNER) {
    add_modem_message_line("Error, Pilot / WSO in different helicopters!");
    refuse_options();
    return;
  }
  if (theirs[0] != s.player_game_mode) {
    std::snprintf(line, sizeof line, "Error, both players must pick %s or ", mode_name(theirs[0]));
    add_modem_message_line(line);
    std::snprintf(line, sizeof line, "%s!", mode_name(s.player_game_mode));
    add_modem_message_line(line);
    refuse_options();
    return;
  }
  // The modes are equal by now, so two different positions give exactly one player at position 0
  // and one at 1; the roles below rest on that.
  if (theirs[1] == static_cast<uint8_t>(s.position)) {
    std::snprintf(line, sizeof line, "Error, both players set to %s!", position_label(s.player_game_mode, s.position));
    add_modem_message_line(line);
    refuse_options();
    return;
  }
  // Done after the modes were compared, because the partner's byte was matched against the mode as
  // it was sent.
  if (zarnok && s.player_game_mode == GAME_MODE_COOPERATIVE) s.player_game_mode = GAME_MODE_ZARNOK_COOPERATIVE;
  // Position 0 leads. The position is also the slot in the player list, and 1 minus it is the
  // partner's: a player at position 1 fills slot 1 and the partner slot 0.
  rank_mode = s.position == 0 ? RANK_LEADER : RANK_WINGMAN;
  my_connection_number = s.position;
  multi_player_list[my_connection_number].helicopter_object = VREL_HELICOPTER_OBJECT;
  multi_player_list[1 - my_connection_number].helicopter_object = zarnok ? ZARNOK_HELICOPTER : VREL_HELICOPTER_OBJECT;
  set_menu_timeouts();
  if (s.player_game_mode == GAME_MODE_COMBAT) {
    add_modem_message_line("Updating Menu Buttons");
    // Both machines reach the same result from the same two sets without another exchange: the
    // higher weather wins, so 1 and 3 give 3 on both, and for the others a 1 on either side gives
    // 1.
    s.weather = std::max<int32_t>(s.weather, theirs[2]);
    if (theirs[3]) s.start_time = theirs[3];
    if (theirs[4]) s.difficulty = theirs[4];
    if (theirs[5]) modem.settings.speech = theirs[5];
  }
  modem.marks.options_frozen = 1;
  modem.handshake_step = HANDSHAKE_BRANCH;
}

void handshake_branch() {
  const int32_t mode = two_player_setup.player_game_mode;
  // Combat has no map or mission choice to mirror, so the job ends here and the step goes back to
  // HANDSHAKE_PRODUCT, which ready_for_sync_packet reports as ready.
  if (mode == GAME_MODE_COMBAT) {
    end_job();
    modem.handshake_step = HANDSHAKE_PRODUCT;
  } else if (mode == GAME_MODE_COOPERATIVE || mode == GAME_MODE_PILOT_GUNNER || mode == GAME_MODE_ZARNOK_COOPERATIVE) {
    if (rank_mode == RANK_LEADER) {
      modem.handshake_step = HANDSHAKE_LEADER_SEND;
    } else {
      // In the mode shared with the other product the map step is skipped, and the wingman waits
      // for a mission line or the commit straight away.
      modem.handshake_step = mode == GAME_MODE_ZARNOK_COOPERATIVE ? HANDSHAKE_WINGMAN_MISSION : HANDSHAKE_WINGMAN_MAP;
    }
  } else {
    VREL_FATAL("unknown game mode = %d", mode);
    return;
  }
  do_multi_player_takeoff();
}

// The next byte queued for the partner, 0 when none waits.
uint8_t take_menu_byte() {
  const uint8_t byte = static_cast<uint8_t>(get_menu_byte());
  // Counting the byte frees its slot and is what menu_byte_taken looks for, so it comes after the
  // byte has been read.
  if (byte != MENU_BYTE_NONE) ++modem.menu_bytes_taken;
  return byte;
}

// One menu byte from the leader, acknowledged: -1 when the link failed.
int32_t receive_menu_byte() {
  uint8_t byte = 0;
  if (!do_the_necessary_checks(rx_secure(&byte, 1, RX_SLEEP))) return -1;
  // Acknowledged before the byte is acted on, so the leader does not wait while a press is carried
  // out here.
  const uint8_t acknowledge = 1;
  tx_secure(&acknowledge, 1);
  return byte;
}

// Follows the leader through map, mission and take-off. A byte that does not fit the present step,
// the 0 of an idle leader included, is acknowledged and otherwise ignored.
void handshake_wingman() {
  const int32_t byte = receive_menu_byte();
  if (byte < 0) return;
  switch (modem.handshake_step) {
    case HANDSHAKE_WINGMAN_MAP:
      if (byte == MENU_BYTE_VURAV || byte == MENU_BYTE_AFGHAN) press_remotely(byte);
      // MENU_BYTE_NO_MAP moves on without a press, for a leader whose choice needs no map button.
      if (byte == MENU_BYTE_VURAV || byte == MENU_BYTE_AFGHAN || byte == MENU_BYTE_NO_MAP) {
        modem.handshake_step = HANDSHAKE_WINGMAN_MISSION;
      }
      break;
    case HANDSHAKE_WINGMAN_MISSION:
      if (byte == MENU_BYTE_COMMIT) {
        press_remotely(byte);
        modem.handshake_step = HANDSHAKE_WINGMAN_TAKE_OFF;
      } else if ((byte >= MENU_BYTE_FIRST_LINE && byte <= MENU_BYTE_LAST_LINE) || byte == MENU_BYTE_NO_LINE) {
        press_remotely(byte);
      }
      break;
    default:
      if (byte == MENU_BYTE_TAKE_OFF) {
        // The job is ended and the step reset before the press is replayed, so that
        // ready_for_sync_packet already answers 1 when the take-off starts.
        end_job();
        modem.handshake_step = HANDSHAKE_PRODUCT;
        press_remotely(byte);
      }
      break;
  }
}

// Sends one byte, then waits for its acknowledgement before the next. With nothing queued a 0
// still goes, which keeps the wingman's receive from timing out and shows that the link is alive.
void handshake_leader() {
  if (modem.handshake_step == HANDSHAKE_LEADER_SEND) {
    const uint8_t byte = take_menu_byte();
    tx_secure(&byte, 1);
    // Take-off gets a last step of its own: its acknowledgement ends the job instead of asking for
    // another byte.
    modem.handshake_step = byte == MENU_BYTE_TAKE_OFF ? HANDSHAKE_LEADER_LAST : HANDSHAKE_LEADER_ACKNOWLEDGE;
    return;
  }
  uint8_t acknowledge = 0;
  if (!do_the_necessary_checks(rx_secure(&acknowledge, 1, RX_SLEEP))) return;
  if (modem.handshake_step == HANDSHAKE_LEADER_ACKNOWLEDGE) {
    modem.handshake_step = HANDSHAKE_LEADER_SEND;
  } else {
    end_job();
    modem.handshake_step = HANDSHAKE_PRODUCT;
  }
}

// Each turn sends one control byte and reads one, so both sides stay in step even with nothing to
// say. A requested hang-up goes ahead of the queue.
void handshake_idle() {
  ModemSettings& s = modem.settings;
  const bool hang_up = s.hangup_countdown == HANGUP_REQUESTED;
  const uint8_t control = hang_up ? uint8_t{MENU_BYTE_HANG_UP} : take_menu_byte();
  tx_secure(&control, 1);
  if (control == MENU_BYTE_CHAT) {
    add_modem_message_line("");
    add_modem_message_line("Sending message :");
    add_modem_message_line(s.command_text);
    uint8_t text[CHAT_TEXT_BYTES] = {};
    // The chat text follows its control byte as a frame of fixed size, filled up with zeros, so
    // the receiver knows how much to read. One byte is kept for the terminator.
    std::memcpy(text, s.command_text, std::min<std::size_t>(std::strlen(s.command_text), CHAT_TEXT_BYTES - 1));
    tx_secure(text, CHAT_TEXT_BYTES);
    s.command_text[0] = '\0';
  }
  if (hang_up) {
    s.hangup_countdown = 0;
    // One second, 200 steps, for the hang-up byte to go out; hang_up_the_phone clears the serial
    // buffers of a modem link.
    const int32_t start = fast_clock();
    while (steps_between(start, fast_clock()) < HANG_UP_REQUEST_WAIT && !end_threading) yield();
    hang_up_the_phone();
    return;
  }
  uint8_t theirs = 0;
  if (!do_the_necessary_checks(rx_secure(&theirs, 1, RX_SLEEP))) return;
  switch (theirs) {
    case MENU_BYTE_HANG_UP:
      hang_up_the_phone();
      break;
    case MENU_BYTE_CHAT: {
      char text[CHAT_TEXT_BYTES + 1] = {};
      // The whole frame must be read even for a short text, or its remaining bytes would be taken
      // for the next control byte.
      if (!do_the_necessary_checks(rx_secure(reinterpret_cast<uint8_t*>(text), CHAT_TEXT_BYTES, RX_SLEEP))) return;
      // The partner's text ends where the frame does, whatever it holds.
      text[CHAT_TEXT_BYTES - 1] = '\0';
      // Control characters become blanks, so a carriage return in the text cannot break up the
      // box's line.
      for (char* c = text; *c; ++c) {
        if (static_cast<unsigned char>(*c) < ' ') *c = ' ';
      }
      add_modem_message_line("");
      add_modem_message_line("Received message :");
      add_modem_message_line(text);
      break;
    }
    case MENU_BYTE_START_GAME:
      // Raised just round the replay, so that this press is not passed back to the partner who
      // made it.
      modem.dont_send_start_button = 1;
      press_remotely(theirs);
      modem.dont_send_start_button = 0;
      break;
    case MENU_BYTE_DEBRIEF_EXIT:
      press_remotely(theirs);
      break;
    default:
      break;
  }
  // Our start press went over: both machines agree again from the first step.
  if (control == MENU_BYTE_START_GAME) modem.handshake_step = HANDSHAKE_PRODUCT;
}

// The part before the first bar is the name and is skipped. "US Robotics|AT&F1E0&C1&K0|ATS0=0|"
// gives two commands, each with a carriage return added; empty parts are passed over and a last
// part without a bar still counts.
void split_modem_commands(const char* set) {
  modem.modem_command_number = 0;
  const char* at = std::strchr(set, '|');
  if (at == nullptr) {
    VREL_FATAL("No '|' delimiter in string");
    return;
  }
  for (++at; *at && modem.modem_command_number < MODEM_SETUP_COMMANDS;) {
    const char* end = std::strchr(at, '|');
    const std::size_t length = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
    if (length > 0) {
      std::snprintf(modem.modem_setup_commands[modem.modem_command_number++], MODEM_SET_SIZE + 2, "%.*s\r",
                    static_cast<int>(std::min<std::size_t>(length, MODEM_SET_SIZE)), at);
    }
    if (end == nullptr) break;
    at = end + 1;
  }
}

}  // namespace

// --- preferences ------------------------------------------------------------

void load_modem_commands(int32_t clear) {
  if (clear) std::memset(modem.command_sets, 0, sizeof modem.command_sets);
  for (int32_t n = 0; n < MODEM_COMMAND_SETS; ++n) {
    char key[24];
    std::snprintf(key, sizeof key, "MODEM%d", n);
    char* text = modem.command_sets[n];
    const bool present = get_preferences_string(key, text, MODEM_SET_SIZE + 1) != 0;
    // The first five sets fall back to the defaults when missing, and sets 0 and 1 also when they
    // hold a '-'. Neither of those two defaults has one, so a replaced set is kept at the next
    // load.
    if ((present && n < 2 && std::strchr(text, '-')) || (!present && n < 5)) {
      copy_text(text, MODEM_SET_SIZE + 1, DEFAULT_SETS[n]);
      set_preferences_string(key, text);
      if (present) {
        // `key` is used again for the set's connection entry, so the set itself has to be stored
        // first.
        std::snprintf(key, sizeof key, "MODEM_CONNECTION%d", n);
        set_preferences_string(key, "");
      }
    } else if (!present) {
      text[0] = '\0';
    }
    const char* bar = std::strchr(text, '|');
    // A set without a bar has no name to show and no commands to split, so it is marked not
    // visible and cannot be picked as the type below.
    modem.modem_type_visible[n] = bar != nullptr;
    std::snprintf(modem.modem_type_names[n], MODEM_TYPE_NAME_SIZE, "%.*s",
                  bar ? static_cast<int>(bar - text) : 0, text);
  }
  int type = 0;
  get_preferences_int("MODEM_TYPE", &type);
  // A type out of range or one that is not visible falls back to set 0.
  modem.settings.modem_type = type >= 0 && type < MODEM_COMMAND_SETS && modem.modem_type_visible[type] ? type : 0;
}

void load_phone_book() {
  for (int32_t n = 0; n < PHONE_BOOK_ENTRIES; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, "PHONE_BOOK_NUMBER%d", n);
    if (!get_preferences_string(key, modem.phone_book_numbers[n], PHONE_BOOK_TEXT_SIZE + 1)) {
      modem.phone_book_numbers[n][0] = '\0';
    }
    // A recalled number is held to what the phone field lets a player type.
    char* out = modem.phone_book_numbers[n];
    // Filtered in place: the write position never passes the read position. "555 1234" becomes
    // "5551234", as the blank is not in the list.
    for (const char* in = out; *in; ++in) {
      if (std::strchr(PHONE_CHARACTERS, *in)) *out++ = *in;
    }
    *out = '\0';
    std::snprintf(key, sizeof key, "PHONE_BOOK_NAME%d", n);
    // An entry without a usable number loses its name too, so the book shows no name that cannot
    // be dialled.
    if (modem.phone_book_numbers[n][0] == '\0' ||
        !get_preferences_string(key, modem.phone_book_names[n], PHONE_BOOK_TEXT_SIZE + 1)) {
      modem.phone_book_names[n][0] = '\0';
    }
  }
  int type = 0;
  get_preferences_int("PHONE_TYPE", &type);
  modem.settings.tone_pulse = type == 1 ? 1 : 0;
}

// An entry outside the book gives an empty string and not null, so the result can be used as text
// unchecked.
const char* get_phone_book_number(int32_t entry) {
  return entry >= 0 && entry < PHONE_BOOK_ENTRIES ? modem.phone_book_numbers[entry] : "";
}

// --- the message box ----------------------------------------------------------

void initialise_modem_message_box() {
  trace_startup_step("initialise_modem_message_box");
  std::memset(modem.message_lines, 0, sizeof modem.message_lines);
  modem.message_line = 0;
}

// Drops the top line and leaves message_line at the last row, ready to be written.
void scroll_modem_messages() {
  for (int32_t i = 0; i + 1 < MODEM_MESSAGE_LINES; ++i) {
    std::memcpy(modem.message_lines[i], modem.message_lines[i + 1], MODEM_MESSAGE_LINE_SIZE);
  }
  modem.message_lines[MODEM_MESSAGE_LINES - 1][0] = '\0';
  modem.message_line = MODEM_MESSAGE_LINES - 1;
}

void add_modem_message_line(const char* text) {
  // message_line may stand one past the last row after a full box is written; the scroll is put
  // off until a new line really needs the room. The log below gets the text uncut.
  if (modem.message_line >= MODEM_MESSAGE_LINES) scroll_modem_messages();
  copy_text(modem.message_lines[modem.message_line++], MODEM_MESSAGE_LINE_SIZE, text);
  debug_log("modem: %s", text);
}

// --- commands and replies -------------------------------------------------------

void send_modem_command(const char* text, int32_t timeout) {
  // Kept so that received_message can tell the modem's echo of the command from a reply. The text
  // must bring its own carriage return.
  copy_text(modem.transmit_buffer, sizeof modem.transmit_buffer, text);
  put_serial_string(text);
  // The box shows the command's carriage return as a new line.
  char shown[MODEM_MESSAGE_LINE_SIZE];
  copy_text(shown, sizeof shown, text);
  if (char* cr = std::strchr(shown, '\r')) *cr = '\0';
  add_modem_message_line(shown);
  modem.reply_timeout = timeout;
  modem.reply_start_time = fast_clock();
  modem.reply_delta_time = 0;
  modem.reply_received = 0;
  reset_parser();
  modem.awaiting_reply = 1;
}

// Reads at most one byte a call and keeps the rest of its state in the parser, so it has to be
// called turn after turn. For "\r\nOK\r\n" the first return and line feed set cr1 and lf1, and the
// second line feed completes the line, which matches "OK".
int32_t received_message() {
  ModemReplyParser& p = modem.parser;
  if (p.receive_init) {
    p.receive_init = 0;
    p.length = 0;
    p.buffer[0] = '\0';
    p.cr1 = p.lf1 = p.verbose = 0;
  }
  // The limit is tested before the port is read, so a byte that is already waiting when time runs
  // out is left there.
  modem.reply_delta_time = steps_between(modem.reply_start_time, fast_clock());
  if (modem.reply_delta_time > modem.reply_timeout) return MODEM_TIMEOUT;
  const int32_t byte = get_serial_char();
  // Checked after the read, so the byte that came with an error is thrown away together with
  // everything buffered.
  if (get_serial_comms_error_flags() != 0) {
    print_uart_error_type();
    clear_serial_comms_buffers();
    clear_serial_comms_error_flags();
    p.receive_init = 1;
    return MODEM_PORT_ERROR;
  }
  if (byte < 0) return MODEM_INCOMPLETE;
  // A zero byte would end the buffer's text early and hide what follows, so it is skipped.
  if (byte == 0) return MODEM_INCOMPLETE;
  if (p.length >= MODEM_REPLY_SIZE - 1) {
    // A line longer than any reply: noise.
    p.receive_init = 1;
    return MODEM_NO_MATCH;
  }
  p.buffer[p.length++] = static_cast<char>(byte);
  p.buffer[p.length] = '\0';
  if (byte == '\r' && !p.cr1) {
    // The return is cut off for the tests of the bare line below and put back when the line is
    // neither a number nor an echo.
    p.buffer[p.length - 1] = '\0';
    const char* line = reply_line();
    const std::size_t digits = std::strlen(line);
    if ((digits == 1 || digits == 2) && std::isdigit(static_cast<unsigned char>(line[0])) &&
        std::isdigit(static_cast<unsigned char>(line[digits - 1]))) {
      // Hayes numbers are decimal; those from 10 up are the CONNECT
      // results at each speed.
      const int32_t code = digits == 1 ? line[0] - '0' : (line[0] - '0') * 10 + (line[1] - '0');
      p.receive_init = 1;
      // "3" gives code 3, while "12" gives MODEM_CONNECT.
      return code >= 10 ? MODEM_CONNECT : code;
    }
    // Sending "ATH0" to a modem that echoes brings back "ATH0" first; it is dropped and the parser
    // goes on as if nothing had arrived. The empty line that opens a verbose reply must not count
    // as an echo.
    if (line[0] != '\0' && starts_without_case(modem.transmit_buffer, line)) {
      // The modem's echo of the command.
      p.length = 0;
      p.buffer[0] = '\0';
      return MODEM_INCOMPLETE;
    }
    p.buffer[p.length - 1] = '\r';
    p.cr1 = 1;
    return MODEM_INCOMPLETE;
  }
  if (byte == '\n') {
    // The first line feed belongs to the frame in front of the words; the second ends them.
    if (!p.lf1) {
      p.lf1 = 1;
      return MODEM_INCOMPLETE;
    }
    p.verbose = 1;
    const char* line = reply_line();
    int32_t code = MODEM_NO_MATCH;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(VERBOSE_REPLIES)); ++i) {
      // Matched by beginning, so "CONNECT 9600" is a CONNECT. "CONNECT 1200" stops at that entry
      // as well, and its own code comes just from a modem that answers with the number 5.
      if (starts_without_case(line, VERBOSE_REPLIES[i])) {
        code = i;
        break;
      }
    }
    // The buffer and the verbose flag are not cleared until the next call, which lets
    // report_modem_response still show the words of this reply.
    p.receive_init = 1;
    return code;
  }
  return MODEM_INCOMPLETE;
}

// Must run before the next command is sent or the parser is reset, since the reply's words are
// read from the parser's buffer.
void report_modem_response(int32_t code, int32_t ok_expected, int32_t quiet) {
  if (code == MODEM_INCOMPLETE || quiet) return;
  if (code >= 0 && code <= MODEM_NO_ANSWER) {
    // The reply itself: the words a verbose modem sent, or the code's word.
    char text[MODEM_MESSAGE_LINE_SIZE];
    const char* line = reply_line();
    // A numeric modem sent a bare digit, so the table's word stands in for it; the table's order
    // must therefore follow the codes.
    copy_text(text, sizeof text, modem.parser.verbose && line[0] ? line : VERBOSE_REPLIES[code]);
    text[std::strcspn(text, "\r\n")] = '\0';
    add_modem_message_line(text);
  } else {
    add_modem_message_line(code_text(code));
  }
  if (ok_expected && code != MODEM_OK) add_modem_message_line(code_text(MODEM_UNEXPECTED));
}

void print_uart_error_type() {
  static constexpr const char* ERRORS[] = {"UART Overrun Error!", "UART Parity Error!",
                                           "UART Framing Error!", "UART Break Command!",
                                           "Transmit Buffer Overflow!", "Receive Buffer Overflow!"};
  add_modem_message_line(code_text(MODEM_PORT_ERROR));
  const uint32_t flags = get_serial_comms_error_flags();
  for (int32_t bit = 0; bit < 6; ++bit) {
    // The lowest flag has no text here: bit 0 of the loop tests the value 2, the overrun, and bit
    // 5 tests 64, the receive overflow. The flags must not be cleared before this runs.
    if (flags & (2u << bit)) add_modem_message_line(ERRORS[bit]);
  }
}

// --- jobs ---------------------------------------------------------------------

int32_t initialise_modem() {
  const ModemSettings& s = modem.settings;
  if (!initialise_serial_comms(s.com_port, s.baud_rate, SERIAL_MODEM, s.port_interrupt)) {
    add_modem_message_line(serial_comms.open_error);
    return 0;
  }
  split_modem_commands(modem.command_sets[s.modem_type]);
  add_modem_message_line("Initialise Modem");
  // All flags off: it prints nothing and starts no job, and just clears the buttons, buffers and
  // hang-up state before the setup job begins.
  hang_up_phone(0, 0, 0);
  start_modem_job(MODEM_JOB_SET_UP);
  return 1;
}

// Replaces whatever job was running and clears its progress, with a full set of hang-up tries. The
// hand-shake step is not touched, so a caller starting MODEM_JOB_HANDSHAKE sets it afterwards.
void start_modem_job(int32_t job) {
  // The thread starts with the first job; a program never linked runs none.
  if (modem.message_thread == 0 && current_thread >= 0) create_modem_message_thread();
  modem.modem_message_type = job;
  modem.modem_command_sequencer = 0;
  modem.modem_command_cntr = 0;
  modem.modem_tries_counter = HANG_UP_TRIES;
  modem.awaiting_reply = 0;
}

// Called in a loop by the message thread, and by exit_vrel_hang_up_modem when it hangs up at the
// program's end.
void run_modem_message_step() {
  if (modem.awaiting_reply) modem.reply_delta_time = steps_between(modem.reply_start_time, fast_clock());
  char command[PHONE_BOOK_TEXT_SIZE + 8] = "";
  switch (modem.modem_message_type) {
    case MODEM_JOB_NONE:
      break;
    case MODEM_JOB_SET_UP:
      modem_setup();
      break;
    case MODEM_JOB_AUTO_ANSWER:
      // The last flag sends a failed auto answer on to ATS0=0; the other two jobs change no
      // lasting setting and can simply end.
      answer_or_dial(&modem.marks.auto_answer_button, "Awaiting phone call", "ATS0=1\r", AUTO_ANSWER_TIMEOUT, true,
                     true);
      break;
    case MODEM_JOB_MANUAL_ANSWER:
      answer_or_dial(&modem.marks.manual_answer_button, "Answering phone call", "ATA\r", ANSWER_TIMEOUT, true, false);
      break;
    case MODEM_JOB_DIAL: {
      // Only what a phone field holds is dialled.
      char number[PHONE_BOOK_TEXT_SIZE] = "";
      std::size_t n = 0;
      for (const char* c = modem.settings.phone_number; *c && n + 1 < sizeof number; ++c) {
        if (std::strchr(PHONE_CHARACTERS, *c)) number[n++] = *c;
      }
      // The number 5551234 with tone dialling gives "ATDT 5551234" and a return. With no digit
      // left the command stays empty, and answer_or_dial then gives up without sending.
      if (n > 0) std::snprintf(command, sizeof command, "ATD%c %s\r", modem.settings.tone_pulse ? 'P' : 'T', number);
      answer_or_dial(&modem.marks.dial_button, "Dialing phone number", command, ANSWER_TIMEOUT, true, false);
      break;
    }
    case MODEM_JOB_HANG_UP:
      command_mode_then_hang_up(1);
      break;
    case MODEM_JOB_USER_COMMAND:
      send_user_modem_command();
      break;
    case MODEM_JOB_HANDSHAKE:
      send_game_menu_data();
      break;
    default:
      VREL_FATAL("Invalid Modem Message Type");
      break;
  }
}

void transmit_receive_modem_messages() {
  set_priority(MODEM_THREAD_PRIORITY);
  for (;;) {
    // A modem connection keeps its turns even without a job, so the screen is refreshed; otherwise
    // an idle thread sleeps half a second at a time.
    if (two_player_setup.connection_type != TWO_PLAYER_MODEM && modem.modem_message_type == MODEM_JOB_NONE) {
      sleep(IDLE_SLEEP);
    } else {
      run_modem_message_step();
      refresh_modem_screen();
      // A clock step between turns: the replies' timeouts are the jobs'
      // pacing, and a job never keeps the other threads from their turn.
      sleep(1);
    }
    yield();
  }
}

void create_modem_message_thread() {
  modem.message_thread = create_thread("Tx Rx Modem Messages", transmit_receive_modem_messages);
  // Tied to the thread's creation, so a run that never started it registers no hang-up at exit.
  register_exit_once(exit_vrel_hang_up_modem);
}

// `show` prints a line, `then_hang_up` starts the hang-up job, and `keep` is the one button left
// pressed: 1 auto answer, 2 manual answer, 3 dial, 0 none.
void hang_up_phone(int32_t show, int32_t then_hang_up, int32_t keep) {
  modem.marks.auto_answer_button = keep == 1;
  modem.marks.manual_answer_button = keep == 2;
  modem.marks.dial_button = keep == 3;
  // Tests the link before it is marked as down a few lines on; in the other order the start button
  // would not come back.
  if (serial_link_connected) modem.marks.start_button_enabled = 1;
  clear_serial_comms_buffers();
  clear_serial_comms_error_flags();
  serial_link_connected = 0;
  modem.modem_tries_counter = HANG_UP_TRIES;
  modem.modem_command_cntr = 0;
  modem.modem_hangup_done = 0;
  modem.modem_hangup_error = 0;
  modem.awaiting_reply = 0;
  if (show) add_modem_message_line("Hangup Phone");
  if (then_hang_up) {
    start_modem_job(MODEM_JOB_HANG_UP);
    modem.marks.hang_up_button = 1;
  }
}

// The common end of a link, for failures and for requests from either side. A modem gets a hang-up
// job that runs in later turns, while a cable has no line to drop and is finished here.
void hang_up_the_phone() {
  disable_modem_messages();
  modem.marks.start_button_enabled = 1;
  if (two_player_setup.connection_type == TWO_PLAYER_MODEM) {
    hang_up_phone(1, 0, 0);
    start_modem_job(MODEM_JOB_HANG_UP);
  } else {
    serial_link_connected = 0;
    end_job();
  }
  modem.handshake_step = HANDSHAKE_PRODUCT;
  // What was queued for this link never goes to the next.
  clear_menu_bytes();
  modem.marks.start_button_enabled = 1;
  connection_mode = CONNECTION_NONE;
}

void exit_vrel_hang_up_modem() {
  // Without a carrier there is no call to end, and the exit goes straight to closing the port.
  if (two_player_setup.connection_type == TWO_PLAYER_MODEM && serial_comms.device &&
      get_modem_carrier_status()) {
    hang_up_phone(1, 1, 0);
    // The hang-up steps run here: the exit may come while no thread runs.
    // The clock may stand still, so the wait is held to its time by the wall
    // clock too.
    const int32_t start = fast_clock();
    // Five milliseconds a step, so the wall limit is the same ten seconds as the 2000 steps.
    const auto wall_end = std::chrono::steady_clock::now() + std::chrono::milliseconds(EXIT_HANG_UP_WAIT * 5);
    // The job type changes when command_mode_then_hang_up ends its job, by success or after its
    // last try, and that leaves the loop early.
    while (modem.modem_message_type == MODEM_JOB_HANG_UP &&
           steps_between(start, fast_clock()) < EXIT_HANG_UP_WAIT &&
           std::chrono::steady_clock::now() < wall_end) {
      run_modem_message_step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Comes last, as the hang-up commands above still need the port.
  if (serial_comms.device) deinitialise_serial_comms();
}

// --- the hand-shake -------------------------------------------------------------

void init_send_game_menu_data() {
  // Held off while the link is being tested; link_up or a failure path gives it back.
  modem.marks.start_button_enabled = 0;
  const int32_t type = two_player_setup.connection_type;
  if (type == TWO_PLAYER_CABLE) {
    initialise_modem_message_box();
    const ModemSettings& s = modem.settings;
    // A cable's port is opened here. A modem's has been open since initialise_modem and carries
    // the call, so that branch just drops leftover bytes and errors.
    if (!initialise_serial_comms(s.com_port, s.baud_rate, SERIAL_DIRECT, s.port_interrupt)) {
      add_modem_message_line(serial_comms.open_error);
      modem.marks.start_button_enabled = 1;
      return;
    }
  } else if (type == TWO_PLAYER_MODEM) {
    clear_serial_comms_buffers();
    clear_serial_comms_error_flags();
  } else {
    VREL_FATAL("Connection type not allowed - %d", type);
    return;
  }
  add_modem_message_line("Testing Link");
  start_modem_job(MODEM_JOB_HANDSHAKE);
  modem.handshake_step = HANDSHAKE_PRODUCT;
  // Presses queued before this link existed must not reach the new partner.
  clear_menu_bytes();
  reset_secure();
}

namespace {
// One turn of the hand-shake: the step it is at.
void run_handshake_step() {
  switch (modem.handshake_step) {
    case HANDSHAKE_PRODUCT:
      handshake_product();
      break;
    case HANDSHAKE_OPTIONS:
      handshake_options();
      break;
    case HANDSHAKE_BRANCH:
      handshake_branch();
      break;
    case HANDSHAKE_WINGMAN_MAP:
    case HANDSHAKE_WINGMAN_MISSION:
    case HANDSHAKE_WINGMAN_TAKE_OFF:
      handshake_wingman();
      break;
    case HANDSHAKE_LEADER_SEND:
    case HANDSHAKE_LEADER_ACKNOWLEDGE:
    case HANDSHAKE_LEADER_LAST:
      handshake_leader();
      break;
    case HANDSHAKE_IDLE:
      handshake_idle();
      break;
    default:
      VREL_FATAL("Data sequencer not recognised");
      break;
  }
}
}  // namespace

void send_game_menu_data() {
  modem.sequencer_thread = get_current_thread_id();
  // With the thread's number above, this marks that the calling code is inside the hand-shake's
  // own turn; menu_byte_can_be_awaited relies on it.
  modem.sequencer_turn = 1;
  run_handshake_step();
  modem.sequencer_turn = 0;
}

// Queues a byte and returns its place for menu_byte_taken. A 0 or a full queue stores nothing and
// returns the present taken count, which reads as taken at once, so a caller does not wait for a
// byte that will not go.
uint32_t send_a_menu_byte(int32_t byte) {
  ModemState& m = modem;
  byte &= 0xFF;
  if (byte == MENU_BYTE_NONE || m.menu_bytes_queued - m.menu_bytes_taken >= MENU_BYTE_QUEUE_SIZE) {
    return m.menu_bytes_taken;
  }
  // The counters run on and are reduced just for the slot, so the queue size should be a power of
  // two for the slots to stay in step when the counters wrap.
  m.menu_bytes[m.menu_bytes_queued % MENU_BYTE_QUEUE_SIZE] = static_cast<uint8_t>(byte);
  return ++m.menu_bytes_queued;
}

// With five bytes queued and taken, a sixth gets place 6: 5 - 6 is negative and gives 0, and once
// it is taken 6 - 6 gives 1.
int32_t menu_byte_taken(uint32_t place) {
  // Counted up from the start: the place is taken once the taken count has
  // passed it, across the counters' wrap too.
  return static_cast<int32_t>(modem.menu_bytes_taken - place) >= 0 ? 1 : 0;
}

// Moves the taken count up to the queued one, so anyone waiting on a dropped byte sees it as taken
// and is released.
void clear_menu_bytes() { modem.menu_bytes_taken = modem.menu_bytes_queued; }

// A wait inside the hand-shake's own turn would not end, because that same turn has to return
// before the next byte is taken.
int32_t menu_byte_can_be_awaited() {
  return modem.modem_message_type == MODEM_JOB_HANDSHAKE &&
                 (!modem.sequencer_turn || modem.sequencer_thread != get_current_thread_id())
             ? 1
             : 0;
}

// Looks at the next byte without removing it; take_menu_byte does the counting.
int32_t get_menu_byte() {
  const ModemState& m = modem;
  return m.menu_bytes_queued != m.menu_bytes_taken ? m.menu_bytes[m.menu_bytes_taken % MENU_BYTE_QUEUE_SIZE] : 0;
}
// HANDSHAKE_PRODUCT is the first step and also where the steps are left after take-off or a
// hang-up.
int32_t ready_for_sync_packet() { return modem.handshake_step == HANDSHAKE_PRODUCT ? 1 : 0; }

// After a game the link is still up, so the hand-shake resumes at its idle step and the product
// and options are not exchanged again until a new start.
void init_post_game_sequence() {
  trace_startup_step("init_post_game_sequence");
  if (!serial_link_connected) return;
  start_modem_job(MODEM_JOB_HANDSHAKE);
  modem.handshake_step = HANDSHAKE_IDLE;
}

// Pops a screen only when it is on top, so the order matters: with world, mission select and map
// stacked upwards, each pop uncovers the next and all three go.
void leave_set_up_screens() {
  for (UiObject* screen : {map_screen, mission_select_screen, world_screen}) {
    if (screen && screen_stack_pointer > 0 && screen_stack[screen_stack_pointer - 1] == screen) pop_screen();
  }
}

// On 0 the job has already been replaced or ended and the step reset, so the caller must return at
// once without setting a step of its own.
int32_t do_the_necessary_checks(int32_t result) {
  if (result == RX_SECURE_RECEIVED) return 1;
  if (result != RX_SECURE_FAILED && result != RX_SECURE_NO_CARRIER) {
    VREL_FATAL("rx_secure returned an unknown value!");
    return 0;
  }
  leave_set_up_screens();
  add_modem_message_line(result == RX_SECURE_FAILED ? "No response - Timed out" : "NO CARRIER");
  add_modem_message_line(code_text(MODEM_NO_CONNECTION));
  hang_up_the_phone();
  return 0;
}

// Ends the link as do_the_necessary_checks does, but leaves the set-up screens open.
int32_t test_for_and_abort_if_no_modem_data_carrier() {
  if (get_modem_carrier_status()) return 1;
  add_modem_message_line("NO CARRIER");
  add_modem_message_line(code_text(MODEM_NO_CONNECTION));
  hang_up_the_phone();
  return 0;
}

void enable_modem_messages() { modem.marks.chat_on = 1; }
void disable_modem_messages() { modem.marks.chat_on = 0; }

}  // namespace vrel
