/*
 * Holds the one ModemState object that the screen shares with the engine and does its bookkeeping
 * without touching a port. Messages go into the text box, a job is recorded by its number alone,
 * and both hang-up routines clear the link flag, one of them also noting the hang-up in the box
 * and requesting the job that follows it.
 */
#include "source/menus/modem_engine_stand_in.h"

#include <cstdio>
#include <cstring>

#include "library/install/install_lib.h"
#include "source/zknet/serial_link.h"

namespace vrel {

ModemState modem;

void load_modem_commands(int32_t) {
  std::snprintf(modem.modem_type_names[0], MODEM_TYPE_NAME_SIZE, "%s", "Hayes Compatible");
  modem.modem_type_visible[0] = 1;
}
void load_phone_book() {}
const char* get_phone_book_number(int32_t entry) { return modem.phone_book_numbers[entry]; }
void initialise_modem_message_box() {
  trace_startup_step("initialise_modem_message_box");
  std::memset(modem.message_lines, 0, sizeof modem.message_lines);
  modem.message_line = 0;
}
void add_modem_message_line(const char* text) {
  if (modem.message_line >= MODEM_MESSAGE_LINES) {
    std::memmove(modem.message_lines[0], modem.message_lines[1], sizeof modem.message_lines[0] * (MODEM_MESSAGE_LINES - 1));
    modem.message_line = MODEM_MESSAGE_LINES - 1;
  }
  std::snprintf(modem.message_lines[modem.message_line++], MODEM_MESSAGE_LINE_SIZE, "%s", text);
}
int32_t initialise_modem() { return 0; }
void start_modem_job(int32_t job) { modem.modem_message_type = job; }
void create_modem_message_thread() {}
void hang_up_phone(int32_t show, int32_t then_hang_up, int32_t) {
  serial_link_connected = 0;
  if (show) add_modem_message_line("Hangup Phone");
  if (then_hang_up) start_modem_job(MODEM_JOB_HANG_UP);
}
void hang_up_the_phone() { serial_link_connected = 0; }
void exit_vrel_hang_up_modem() {}
void init_send_game_menu_data() { trace_startup_step("init_send_game_menu_data"); }
void send_a_menu_byte(int32_t byte) { modem.pending_menu_byte = byte & 0xFF; }
void init_post_game_sequence() { trace_startup_step("init_post_game_sequence"); }

}  // namespace vrel
