// The modem engine of the two-player screen and the link hand-shake: the
// modem command sets and the phone book from the preferences, AT commands
// sent and their replies read, the 14-line message box, and the hand-shake
// by which two linked machines agree who is who and what is flown, then
// replay the leader's menu choices, chat and press "Start Game". All of it
// runs on the thread "Tx Rx Modem Messages", one step per turn.
//
// What comes from the preferences and the partner is checked: a modem
// command goes only to the port, a recalled phone number keeps only the
// characters the phone field takes, the partner's options and chat are
// bounded before use.
#pragma once
#include <cstdint>

namespace vrel {

constexpr int32_t MODEM_COMMAND_SETS = 10;
constexpr int32_t MODEM_SET_SIZE = 200;      // characters of a "MODEM%d" text
constexpr int32_t MODEM_SETUP_COMMANDS = 20;
constexpr int32_t MODEM_TYPE_NAME_SIZE = 40;
constexpr int32_t PHONE_BOOK_ENTRIES = 6;
constexpr int32_t PHONE_BOOK_TEXT_SIZE = 50;
constexpr int32_t MODEM_MESSAGE_LINES = 14;
constexpr int32_t MODEM_MESSAGE_LINE_SIZE = 64;
constexpr int32_t CHAT_TEXT_BYTES = 51;  // a chat frame: the text and its terminator
constexpr int32_t MENU_HANDSHAKE_VERSION = 3;
constexpr int32_t MODEM_REPLY_SIZE = 256;
constexpr uint32_t MENU_BYTE_QUEUE_SIZE = 16;

// The two-player screen's connection types (two_player_setup.connection_type).
enum TwoPlayerConnectionType : int32_t {
  TWO_PLAYER_CABLE = 1,
  TWO_PLAYER_MODEM = 2,
  TWO_PLAYER_NETWORK = 3,
};

// received_message's codes: the Hayes results 0 to 8, then ours.
enum ModemReply : int32_t {
  MODEM_OK = 0,
  MODEM_CONNECT = 1,
  MODEM_RING = 2,
  MODEM_NO_CARRIER = 3,
  MODEM_ERROR = 4,
  MODEM_CONNECT_1200 = 5,
  MODEM_NO_DIALTONE = 6,
  MODEM_BUSY = 7,
  MODEM_NO_ANSWER = 8,
  MODEM_DATA_LINK_LOST = 10,
  MODEM_NO_CONNECTION = 11,
  MODEM_CHECKSUM_ERROR = 12,
  MODEM_UNEXPECTED = 13,
  MODEM_NO_MATCH = 14,
  MODEM_PORT_ERROR = 15,
  MODEM_TIMEOUT = 17,
  MODEM_ESCAPE = 18,
  MODEM_INCOMPLETE = 19,
};

// The jobs of the message thread.
enum ModemJob : int32_t {
  MODEM_JOB_NONE = 0,
  MODEM_JOB_SET_UP = 1,
  MODEM_JOB_AUTO_ANSWER = 2,
  MODEM_JOB_MANUAL_ANSWER = 3,
  MODEM_JOB_DIAL = 4,
  MODEM_JOB_HANG_UP = 5,
  MODEM_JOB_USER_COMMAND = 6,
  MODEM_JOB_HANDSHAKE = 7,
};

// The hand-shake's steps (MenuHandshake).
enum MenuHandshakeStep : int32_t {
  HANDSHAKE_PRODUCT = 0,
  HANDSHAKE_OPTIONS = 1,
  HANDSHAKE_BRANCH = 2,
  HANDSHAKE_WINGMAN_MAP = 3,
  HANDSHAKE_WINGMAN_MISSION = 4,
  HANDSHAKE_WINGMAN_TAKE_OFF = 5,
  HANDSHAKE_LEADER_SEND = 6,
  HANDSHAKE_LEADER_ACKNOWLEDGE = 7,
  HANDSHAKE_LEADER_LAST = 8,
  HANDSHAKE_IDLE = 9,
};

// Control bytes of the idle step and menu bytes the wingman replays.
enum MenuByte : uint8_t {
  MENU_BYTE_NONE = 0,
  MENU_BYTE_HANG_UP = 1,
  MENU_BYTE_CHAT = 2,
  MENU_BYTE_START_GAME = 12,
  MENU_BYTE_VURAV = 13,
  MENU_BYTE_NO_MAP = 14,
  MENU_BYTE_AFGHAN = 15,
  MENU_BYTE_COMMIT = 16,
  MENU_BYTE_TAKE_OFF = 18,
  MENU_BYTE_DEBRIEF_EXIT = 20,
  MENU_BYTE_NO_LINE = 49,
  MENU_BYTE_FIRST_LINE = 50,
  MENU_BYTE_LAST_LINE = 69,
};

// What the two-player screen chose of the port and the modem; the game's
// options are two_player_setup's (source/zknet/links.h).
struct ModemSettings {
  int32_t com_port, port_interrupt, baud_rate;
  int32_t tone_pulse;  // 0 tone, 1 pulse ("PHONE_TYPE")
  int32_t modem_type;  // the command set ("MODEM_TYPE")
  uint8_t speech;      // the hand-shake's sixth option; no control shows it
  char phone_number[PHONE_BOOK_TEXT_SIZE];
  char command_text[CHAT_TEXT_BYTES];
  int32_t hangup_countdown;  // 2: the player asked to hang up while the link is up
};

// What the screen shows of the engine's state.
struct ModemScreenMarks {
  int32_t start_button_enabled;
  int32_t options_frozen;
  int32_t connection_choice_enabled;
  int32_t chat_on;  // the command field's label reads "Message"
  int32_t auto_answer_button, manual_answer_button, dial_button, hang_up_button, command_button;
};

// The reply parser's state.
struct ModemReplyParser {
  char buffer[MODEM_REPLY_SIZE];
  int32_t length;
  int32_t receive_init, cr1, lf1, verbose;
};

// Kept for the program's run; a hang-up resets the job's part (hang_up_phone).
struct ModemState {
  ModemSettings settings;
  ModemScreenMarks marks;
  // The command sets and the phone book.
  char command_sets[MODEM_COMMAND_SETS][MODEM_SET_SIZE + 1];
  char modem_type_names[MODEM_COMMAND_SETS][MODEM_TYPE_NAME_SIZE];
  int32_t modem_type_visible[MODEM_COMMAND_SETS];
  char phone_book_numbers[PHONE_BOOK_ENTRIES][PHONE_BOOK_TEXT_SIZE + 1];
  char phone_book_names[PHONE_BOOK_ENTRIES][PHONE_BOOK_TEXT_SIZE + 1];
  // The message box.
  char message_lines[MODEM_MESSAGE_LINES][MODEM_MESSAGE_LINE_SIZE];
  int32_t message_line;  // the next line written
  // The job.
  int32_t modem_message_type;       // ModemJob
  int32_t modem_command_sequencer;  // step within the job
  int32_t modem_command_cntr;       // step of the hang-up, or the set-up command
  int32_t modem_command_number;
  char modem_setup_commands[MODEM_SETUP_COMMANDS][MODEM_SET_SIZE + 2];
  int32_t modem_tries_counter;
  int32_t modem_hangup_done, modem_hangup_error;
  int32_t auto_to_manual_answer_flag;
  int32_t awaiting_reply, reply_start_time, reply_delta_time, reply_timeout, reply_received;
  int32_t last_reply;
  int32_t wait_start;  // the escape's silence
  ModemReplyParser parser;
  char transmit_buffer[MODEM_SET_SIZE + 2];
  // The hand-shake.
  int32_t handshake_step;  // MenuHandshakeStep
  // The menu and control bytes not yet sent, oldest first: the hand-shake
  // sends one a turn, and selections made meanwhile wait their turn.
  uint8_t menu_bytes[MENU_BYTE_QUEUE_SIZE];
  uint32_t menu_bytes_queued, menu_bytes_taken;  // counted up; the difference is waiting
  int32_t sequencer_turn;     // 1 while a turn of the hand-shake runs
  uint32_t sequencer_thread;  // the thread that turn runs on
  int32_t second_pc_product_number, second_pc_version;
  uint8_t partner_options[6];
  int32_t last_replayed_byte;  // what the wingman's side last pressed
  int32_t dont_send_start_button;
  int32_t options_refused;  // options from the partner out of bounds
  uint32_t message_thread;  // "Tx Rx Modem Messages", 0 until the first job
};
extern ModemState modem;

// The preferences.
void load_modem_commands(int32_t clear);
void load_phone_book();
// The phone book entry's number, kept to the characters a phone field takes.
const char* get_phone_book_number(int32_t entry);

// The message box.
void initialise_modem_message_box();
void add_modem_message_line(const char* text);
void scroll_modem_messages();

// The reply parser: one call per turn while a reply is awaited.
int32_t received_message();
void report_modem_response(int32_t code, int32_t ok_expected, int32_t quiet);
void print_uart_error_type();
// Sends an AT command (only ever to the port) and awaits its reply.
void send_modem_command(const char* text, int32_t timeout);

// Opens the port as a modem and starts the set-up job: 0 when the port
// cannot be opened (the reason is in the message box).
int32_t initialise_modem();
void start_modem_job(int32_t job);
// The thread's body, and one turn of it (what tests drive).
void transmit_receive_modem_messages();
void run_modem_message_step();
void create_modem_message_thread();
void hang_up_phone(int32_t show, int32_t then_hang_up, int32_t keep);
void hang_up_the_phone();
void exit_vrel_hang_up_modem();

// The hand-shake.
void init_send_game_menu_data();
void send_game_menu_data();
// Queues a byte for the hand-shake (0, nothing to send, is not queued) and
// returns its place for menu_byte_taken. A full queue takes nothing more.
uint32_t send_a_menu_byte(int32_t byte);
// 1 once the byte queued at `place` was taken to be sent, or dropped with
// the link.
int32_t menu_byte_taken(uint32_t place);
// 1 when a byte handed over will be taken by a turn of the hand-shake that
// the caller may wait for: the hand-shake runs and the caller is not inside
// one of its turns (the take-off's set-up selects as part of one). A turn
// waiting for the partner lets other threads run, and a selection they make
// waits for the next turn.
int32_t menu_byte_can_be_awaited();
// The next byte to be sent, 0 when none waits.
int32_t get_menu_byte();
void clear_menu_bytes();
int32_t ready_for_sync_packet();
void init_post_game_sequence();
// 1 when the link's result lets the step go on.
int32_t do_the_necessary_checks(int32_t result);
int32_t test_for_and_abort_if_no_modem_data_carrier();
// Back to the two-player screen from the map, mission select and world screens.
void leave_set_up_screens();
void enable_modem_messages();
void disable_modem_messages();

}  // namespace vrel
