// The modem engine and the link hand-shake: the reply parser, the command
// sets and phone book from the preferences, the jobs against a line that
// stays silent, the hand-shake against a scripted partner, and our soft
// modem dialling a soft modem that answers over the loopback, the partner
// playing its side of the hand-shake on an OS thread of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "library/config/preferences.h"
#include "library/install/install_lib.h"
#include "library/os/byte_pair.h"
#include "library/os/byte_port.h"
#include "library/os/timer.h"
#include "library/system/clock.h"
#include "library/system/secure_link.h"
#include "library/system/serial_comms.h"
#include "library/testkit/test_support.h"
#include "source/game_state.h"
#include "source/menus/modem_control.h"
#include "source/menus/tests/menu_test_support.h"
#include "source/zknet/links.h"
#include "source/zknet/serial_link.h"
#include "source/zknet/tests/modem_line_partner.h"

namespace vrel {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the lines in use: message_line is the number of lines the box holds at the moment.
std::vector<std::string> box_lines() {
  std::vector<std::string> lines;
  for (int32_t i = 0; i < modem.message_line; ++i) lines.emplace_back(modem.message_lines[i]);
  return lines;
}
// Matches a whole line, so "OK" is not found inside a longer message.
bool box_has(const std::string& line) {
  const std::vector<std::string> lines = box_lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The engine's port joined in memory to a partner's end, on the virtual clock.
class ModemEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    // On the virtual clock the time-outs of many seconds pass without real waiting, and their
    // length can be checked exactly.
    set_timer_virtual(true);
    set_preferences_filename("prefs.cfg");
    // The engine's state is global, so what an earlier test left in it must go before the partner
    // is joined.
    modem = ModemState{};
    two_player_setup = TwoPlayerSetup{};
    serial_link_connected = 0;
    line.join();
    initialise_modem_message_box();
    menu_test::write_take_off_files(tree);
  }
  void TearDown() override {
    line.leave();
    // The link is global and outlives the fixture, so it is left pointing at the global serial
    // port state.
    secure.comms = &serial_comms;
    serial_link_connected = 0;
    set_timer_virtual(false);
  }
  void send_partner_text(const std::string& text) { line.say(text); }
  // The engine's reply to what the partner's modem said.
  int32_t parse(const char* command, const std::string& reply) {
    // The command is placed in the buffer but not sent; the parser compares the reply with it to
    // pass over the modem's echo.
    copy_command(command);
    send_partner_text(reply);
    // Asks the parser again and again until it has a code. When no byte is waiting after some 200
    // turns, the reply counts as unfinished, so a parser that waits for more does not hang the
    // test.
    for (int i = 0; i < 1000; ++i) {
      const int32_t code = received_message();
      if (code != MODEM_INCOMPLETE) return code;
      if (byte_pair_waiting(pair.a) == 0 && i > 200) break;
    }
    return MODEM_INCOMPLETE;
  }
  // Sets what the parser needs to know about a command: its text, the moment the wait began, the
  // time allowed, and the mark that makes it start a new reply.
  void copy_command(const char* command) {
    std::snprintf(modem.transmit_buffer, sizeof modem.transmit_buffer, "%s", command);
    modem.reply_start_time = fast_clock();
    modem.reply_timeout = 2000;
    modem.parser.receive_init = 1;
  }
  Bytes partner_reads(int32_t length) { return line.reads(length); }
  // The turns are limited, so a job that does not end shows as a failed check and not as a hang.
  void run_until_idle(int32_t turns = 20000) {
    for (int i = 0; i < turns && modem.modem_message_type != MODEM_JOB_NONE; ++i) run_modem_message_step();
  }

  test_support::TemporaryTree tree;
  test::ModemLinePartner line;
  // These are other names for parts of line and must stay below it, because members are
  // initialised in the order they are declared.
  BytePortPair& pair = line.pair;
  SecureLink& partner = line.link;
  std::deque<Bytes>& script = line.script;
};

// Each reply is tried against the command it answers, with and without an echo. Words count in
// either case, and single digits count as codes when a carriage return ends them. "OK" without its
// line end stays incomplete, since more of the line could follow.
TEST_F(ModemEngine, RepliesAreReadInWordsOrNumbersPastTheEcho) {
  struct Case {
    const char* command;
    const char* reply;
    int32_t code;
  };
  const Case cases[] = {
      {"ATH0\r", "ATH0\r\r\nOK\r\n", MODEM_OK},
      {"AT\r", "at\r\r\nERROR\r\n", MODEM_ERROR},  // an echo in other case
      {"ATDT 555\r", "\r\nCONNECT 28800\r\n", MODEM_CONNECT},
      {"ATDT 555\r", "\r\nCONNECT 1200\r\n", MODEM_CONNECT},  // CONNECT matches first
      {"ATA\r", "\r\nno carrier\r\n", MODEM_NO_CARRIER},
      {"ATDT 555\r", "\r\nBUSY\r\n", MODEM_BUSY},
      {"ATDT 555\r", "\r\nNO ANSWER\r\n", MODEM_NO_ANSWER},
      {"ATDT 555\r", "\r\nNO DIALTONE\r\n", MODEM_NO_DIALTONE},
      {"ATS0=1\r", "\r\nRING\r\n", MODEM_RING},
      {"ATH0\r", "\r\nWHAT?\r\n", MODEM_NO_MATCH},
      {"ATH0\r", "3\r", MODEM_NO_CARRIER},
      {"ATH0\r", "ATH0\r0\r", MODEM_OK},
      {"ATDT 555\r", "8\r", MODEM_NO_ANSWER},
      // Two digits are decimal: 10 and up are CONNECT at a speed, never
      // one of the engine's own codes (11 would read "Timeout error!").
      {"ATDT 555\r", "10\r", MODEM_CONNECT},
      {"ATDT 555\r", "11\r", MODEM_CONNECT},
      {"ATDT 555\r", "12\r", MODEM_CONNECT},
      {"ATDT 555\r", "19\r", MODEM_CONNECT},
      {"ATH0\r", "", MODEM_INCOMPLETE},
      {"ATH0\r", "\r\nOK", MODEM_INCOMPLETE},
  };
  for (const Case& c : cases) {
    // Drops what the last case left unread, so it is not taken for the start of this reply.
    discard_byte_port_input(pair.a);
    EXPECT_EQ(parse(c.command, c.reply), c.code) << c.reply;
  }

  // Silence beyond the reply's time-out.
  discard_byte_port_input(pair.a);
  copy_command("ATH0\r");
  // A short limit, so that 1000 calls are enough to pass it; no byte is sent, and silence must
  // give its own code and not stay incomplete.
  modem.reply_timeout = 240;
  int32_t code = MODEM_INCOMPLETE;
  for (int i = 0; i < 1000 && code == MODEM_INCOMPLETE; ++i) code = received_message();
  EXPECT_EQ(code, MODEM_TIMEOUT);

  // A port error lists what the port said.
  copy_command("ATH0\r");
  // Two errors are raised on the port before the byte is read. The parser must report the port
  // error and list those two, without the overrun that was not raised.
  raise_byte_pair_errors(pair.a, BYTE_PORT_PARITY | BYTE_PORT_RECEIVE_FULL);
  send_partner_text("O");
  EXPECT_EQ(received_message(), MODEM_PORT_ERROR);
  EXPECT_TRUE(box_has("Transmission error!"));
  EXPECT_TRUE(box_has("UART Parity Error!"));
  EXPECT_TRUE(box_has("Receive Buffer Overflow!"));
  EXPECT_FALSE(box_has("UART Overrun Error!"));
}

TEST_F(ModemEngine, EachCodeIsReportedByItsTextAndAnUnexpectedReplySaysSo) {
  struct Case {
    int32_t code, ok_expected;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {MODEM_OK, 1, {"OK"}},
      {MODEM_BUSY, 1, {"BUSY", "Unexpected reply"}},
      {MODEM_NO_ANSWER, 0, {"NO ANSWER"}},
      {MODEM_DATA_LINK_LOST, 0, {"Data link lost - Resetting"}},
      {MODEM_TIMEOUT, 0, {"Timeout error!"}},
      {16, 0, {"Unknown error!"}},
      {25, 0, {"Unknown error!"}},
      {MODEM_ESCAPE, 0, {"Esc pressed, aborted"}},
      {MODEM_INCOMPLETE, 1, {}},
  };
  // BUSY shows the difference ok_expected makes: with 1 the line "Unexpected reply" follows the
  // modem's text, with 0 the text stands alone. An incomplete reply adds no line even with 1.
  for (const Case& c : cases) {
    initialise_modem_message_box();
    // Without this the text of an earlier verbose reply could be shown in place of the code's own
    // text.
    modem.parser.verbose = 0;
    report_modem_response(c.code, c.ok_expected, 0);
    EXPECT_EQ(box_lines(), c.lines) << c.code;
  }
  // A verbose reply shows as the modem put it.
  parse("ATDT 1\r", "\r\nCONNECT 28800\r\n");
  initialise_modem_message_box();
  report_modem_response(MODEM_CONNECT, 0, 0);
  EXPECT_EQ(box_lines(), std::vector<std::string>{"CONNECT 28800"});

  // The box keeps the last 14 lines.
  initialise_modem_message_box();
  // Of the twenty lines the first six, 0 to 5, are pushed out, which leaves 6 to 19.
  for (int i = 0; i < 20; ++i) add_modem_message_line(std::to_string(i).c_str());
  ASSERT_EQ(box_lines().size(), 14u);
  EXPECT_EQ(box_lines().front(), "6");
  EXPECT_EQ(box_lines().back(), "19");
}

TEST_F(ModemEngine, CommandSetsAndThePhoneBookComeFromThePreferences) {
  // A set is a name and two commands, each closed by a bar. MODEM1 has only one command and MODEM8
  // no bar at all, while MODEM7 is complete.
  set_preferences_string("MODEM1", "Broken-set|ATZ|");
  set_preferences_string("MODEM7", "Soft Modem|ATS12=5|ATE0|");
  set_preferences_string("MODEM8", "no bar here");
  set_preferences_int("MODEM_TYPE", 7);
  // Loading also puts sets into the preferences: the broken MODEM1 is replaced by its standard
  // set, and the missing 0 and 4 are filled in. 5 has no standard set and stays absent.
  load_modem_commands(1);
  char text[256];
  ASSERT_TRUE(get_preferences_string("MODEM0", text, sizeof text));
  EXPECT_STREQ(text, "Hayes Compatible|AT&FE0&C1%C0|ATS0=0|");
  ASSERT_TRUE(get_preferences_string("MODEM1", text, sizeof text));
  EXPECT_STREQ(text, "US Robotics|AT&F1E0&C1&K0|ATS0=0|");
  ASSERT_TRUE(get_preferences_string("MODEM4", text, sizeof text));
  EXPECT_STREQ(text, "ZyXEL|AT&FE0X7&K1|ATS0=0|");
  EXPECT_FALSE(get_preferences_string("MODEM5", text, sizeof text));
  // Sets 0 to 4 are the standard ones and 7 is the one given above; the unusable 8 stays hidden.
  const int32_t visible[MODEM_COMMAND_SETS] = {1, 1, 1, 1, 1, 0, 0, 1, 0, 0};
  for (int32_t n = 0; n < MODEM_COMMAND_SETS; ++n) EXPECT_EQ(modem.modem_type_visible[n], visible[n]) << n;
  EXPECT_STREQ(modem.modem_type_names[7], "Soft Modem");
  EXPECT_STREQ(modem.modem_type_names[3], "Hayes DSVD");
  EXPECT_EQ(modem.settings.modem_type, 7);
  // A hidden set is never chosen.
  set_preferences_int("MODEM_TYPE", 8);
  // The preference names set 8, which is hidden, so the choice falls back to set 0.
  load_modem_commands(0);
  EXPECT_EQ(modem.settings.modem_type, 0);

  // Numbers are reduced to what may be dialled. The blank goes and the hyphen stays, and
  // "555;ATH0|rm" keeps just its digits: 555 and the 0 of ATH0 make 5550.
  set_preferences_string("PHONE_BOOK_NUMBER0", "0123-456 789");
  set_preferences_string("PHONE_BOOK_NAME0", "Home");
  set_preferences_string("PHONE_BOOK_NUMBER1", "555;ATH0|rm");
  set_preferences_string("PHONE_BOOK_NAME2", "nobody");
  load_phone_book();
  EXPECT_STREQ(get_phone_book_number(0), "0123-456789");
  EXPECT_STREQ(modem.phone_book_names[0], "Home");
  EXPECT_STREQ(get_phone_book_number(1), "5550");
  EXPECT_STREQ(modem.phone_book_names[2], "");  // no number, no name
  EXPECT_STREQ(get_phone_book_number(6), "");
}

TEST_F(ModemEngine, AHangUpOnASilentLineEndsAfterThreeTriesAndTheSetUpSaysSo) {
  set_preferences_int("MODEM_TYPE", 0);
  load_modem_commands(1);
  two_player_setup.connection_type = TWO_PLAYER_MODEM;
  start_modem_job(MODEM_JOB_SET_UP);
  const int32_t start = fast_clock();
  // No partner answers, so the whole job runs on time-outs of the virtual clock.
  run_until_idle();
  EXPECT_EQ(modem.modem_message_type, MODEM_JOB_NONE);
  const std::vector<std::string> lines = box_lines();
  // The escape and the hang-up command are repeated together, three times each, before the job
  // gives up.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "+++"), 3);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ATH0"), 3);
  EXPECT_EQ(lines.back(), "No reply, reset modem and retry");
  // Three times the escape's silence and the reply's time-out.
  const int32_t waited = steps_between(start, fast_clock());
  // Each try lasts at least 240 ticks for the escape and 240 for the reply, so three tries take
  // 1440. The 60 ticks above that leave room for the turns in between.
  EXPECT_GE(waited, 3 * (240 + 240));
  EXPECT_LT(waited, 3 * (240 + 240) + 60);
  // Nothing but the commands reached the line.
  std::string sent;
  // Empties the partner's end of the line to see exactly what was sent. The escape has no carriage
  // return after it, unlike the command.
  for (int32_t b; (b = read_byte_port(pair.b)) >= 0;) sent += static_cast<char>(b);
  EXPECT_EQ(sent, "+++ATH0\r+++ATH0\r+++ATH0\r");
}

// Nobody answers here either. The hang-up must give up by itself within 2000 ticks and release the
// port, so that leaving the program does not hang on a dead line.
TEST_F(ModemEngine, TheHangUpAtExitWaitsAtMostItsTime) {
  two_player_setup.connection_type = TWO_PLAYER_MODEM;
  const int32_t start = fast_clock();
  exit_vrel_hang_up_modem();
  EXPECT_LE(steps_between(start, fast_clock()), 2000);
  EXPECT_EQ(serial_comms.device, nullptr);
  EXPECT_TRUE(box_has("Hangup Phone"));
}

TEST_F(ModemEngine, MachinesAgreeTheOptionsAndTheLeaderSendsItsMenuBytes) {
  two_player_setup.connection_type = TWO_PLAYER_CABLE;
  two_player_setup.player_game_mode = GAME_MODE_COOPERATIVE;
  two_player_setup.position = 0;
  product_number = VREL_PRODUCT_NUMBER;
  start_modem_job(MODEM_JOB_HANDSHAKE);
  // Set after the job is started, so that the hand-shake begins at the exchange of products
  // without the steps before it.
  modem.handshake_step = HANDSHAKE_PRODUCT;
  // Each entry is what the partner sends when this side waits for data: its product and version,
  // its six option bytes, and then a 1 for each of the two menu bytes it receives.
  script = {{2, 3}, {GAME_MODE_COOPERATIVE, 1, 2, 1, 1, 0}, {1}, {1}};
  run_modem_message_step();
  EXPECT_EQ(modem.handshake_step, HANDSHAKE_OPTIONS);
  EXPECT_EQ(serial_link_connected, 1);
  EXPECT_EQ(modem.marks.chat_on, 1);
  run_modem_message_step();
  EXPECT_EQ(modem.handshake_step, HANDSHAKE_BRANCH);
  // This side has position 0 and the partner 1, which makes this side the leader.
  EXPECT_EQ(rank_mode, RANK_LEADER);
  EXPECT_EQ(secure.fast_timeout, MENU_LINK_TIMEOUT);
  EXPECT_EQ(two_player_setup.weather, 0);  // only combat merges the options
  run_modem_message_step();
  EXPECT_EQ(modem.handshake_step, HANDSHAKE_LEADER_SEND);
  // The byte is only queued here; it goes out on the engine's next turn. The second turn below
  // finds the queue empty and must leave the step unchanged.
  send_a_menu_byte(MENU_BYTE_VURAV);
  run_modem_message_step();
  run_modem_message_step();
  // The take-off byte is what ends the leader's sending, so the step moves on and the turn after
  // it finishes the job.
  send_a_menu_byte(MENU_BYTE_TAKE_OFF);
  run_modem_message_step();
  EXPECT_EQ(modem.handshake_step, HANDSHAKE_LEADER_LAST);
  run_modem_message_step();
  EXPECT_EQ(modem.modem_message_type, MODEM_JOB_NONE);
  EXPECT_EQ(ready_for_sync_packet(), 1);
  // The partner's reads are in the order of sending: product and version, then the mode, position
  // 0 and four options left at zero, then the two menu bytes.
  EXPECT_EQ(partner_reads(2), (Bytes{2, 3}));
  EXPECT_EQ(partner_reads(6), (Bytes{GAME_MODE_COOPERATIVE, 0, 0, 0, 0, 0}));
  EXPECT_EQ(partner_reads(1), Bytes{MENU_BYTE_VURAV});
  EXPECT_EQ(partner_reads(1), Bytes{MENU_BYTE_TAKE_OFF});
  EXPECT_EQ(box_lines(), (std::vector<std::string>{"Machines linked", "Menu data sent",
                                                   "Received other machine's menu data"}));
}

TEST_F(ModemEngine, RefusedOptionsLeaveBothInTheIdleStepWhereTheyChat) {
  struct Case {
    int32_t mine;
    Bytes product, options;
    std::vector<std::string> lines;
  };
  // The first three cases are options that do not go together: the same position twice, different
  // game modes, and a shared helicopter with the other product. The last two hold values out of
  // range, which are refused as an unexpected reply.
  const Case cases[] = {
      {GAME_MODE_COMBAT, {2, 3}, {GAME_MODE_COMBAT, 0, 0, 0, 0, 0}, {"Error, both players set to Player 1!"}},
      {GAME_MODE_COMBAT, {2, 3}, {GAME_MODE_PILOT_GUNNER, 1, 0, 0, 0, 0},
       {"Error, both players must pick Pilot / WSO or ", "Combat!"}},
      {GAME_MODE_PILOT_GUNNER, {1, 2}, {GAME_MODE_PILOT_GUNNER, 1, 0, 0, 0, 0},
       {"Error, Pilot / WSO in different helicopters!"}},
      {GAME_MODE_COMBAT, {2, 3}, {GAME_MODE_COMBAT, 1, 4, 0, 0, 0}, {"Unexpected reply"}},  // weather 4
      {GAME_MODE_COMBAT, {2, 3}, {7, 1, 0, 0, 0, 0}, {"Unexpected reply"}},                 // game mode 7
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    // Both ends are reset together, since each case is a new hand-shake and the two must agree on
    // where the link starts.
    reset_secure();
    reset_secure(partner);
    script.clear();
    // The reading is done in the condition, so the empty body is enough: it drains this side's
    // port first and then the partner's.
    while (read_byte_port(pair.a) >= 0 || read_byte_port(pair.b) >= 0) {
    }
    initialise_modem_message_box();
    two_player_setup.connection_type = TWO_PLAYER_CABLE;
    two_player_setup.player_game_mode = c.mine;
    two_player_setup.position = 0;
    start_modem_job(MODEM_JOB_HANDSHAKE);
    modem.handshake_step = HANDSHAKE_PRODUCT;
    script = {c.product, c.options};
    run_modem_message_step();
    run_modem_message_step();
    // Refusal does not drop the link. Both sides wait in the idle step with the start button
    // enabled, so the players can chat, change their options and try again.
    EXPECT_EQ(modem.handshake_step, HANDSHAKE_IDLE);
    EXPECT_EQ(modem.marks.start_button_enabled, 1);
    std::vector<std::string> expected{"Machines linked"};
    // The extra line appears just for the case whose partner sends the other product number.
    if (c.product[0] == ZARNOK_PRODUCT_NUMBER) expected.emplace_back("Zarnok detected");
    expected.insert(expected.end(), {"Menu data sent", "Received other machine's menu data"});
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(box_lines(), expected);
  }

  // Idle: the partner's chat arrives unterminated and with a control byte.
  initialise_modem_message_box();
  // The text fills its bytes with no terminating zero, so the reader must end it by itself. The
  // line break at index 3 is shown as a blank, and the line in the box is 50 characters long.
  Bytes chat(CHAT_TEXT_BYTES, 'x');
  chat[3] = '\n';
  script = {{MENU_BYTE_CHAT}, chat};
  std::snprintf(modem.settings.command_text, sizeof modem.settings.command_text, "%s", "HELLO");
  send_a_menu_byte(MENU_BYTE_CHAT);
  run_modem_message_step();
  EXPECT_EQ(box_lines(), (std::vector<std::string>{"", "Sending message :", "HELLO", "", "Received message :",
                                                   "xxx " + std::string(46, 'x')}));
  // The text is cleared once it has gone, so the same message is not sent twice.
  EXPECT_STREQ(modem.settings.command_text, "");
  // Reads past the product and the options still waiting from the last case, to reach the chat
  // byte.
  partner_reads(2);
  partner_reads(6);
  EXPECT_EQ(partner_reads(1), Bytes{MENU_BYTE_CHAT});
  const Bytes sent = partner_reads(CHAT_TEXT_BYTES);
  // The string is built up to the first zero, so this also shows that the text was sent with its
  // terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.data())), "HELLO");

  // The partner's start press is replayed here, marked as its.
  script = {{MENU_BYTE_START_GAME}};
  run_modem_message_step();
  EXPECT_EQ(modem.last_replayed_byte, MENU_BYTE_START_GAME);
  // With nothing to say this side still sends MENU_BYTE_NONE, so a byte passes in each direction
  // in an idle turn.
  EXPECT_EQ(partner_reads(1), Bytes{MENU_BYTE_NONE});
}

TEST_F(ModemEngine, AnOldZarnokIsRefusedAndAPartnerThatStopsAnsweringHangsUp) {
  two_player_setup.connection_type = TWO_PLAYER_CABLE;
  start_modem_job(MODEM_JOB_HANDSHAKE);
  modem.handshake_step = HANDSHAKE_PRODUCT;
  // The other product with version 1 is refused, while the same product with version 2 is accepted
  // in the test of refused options.
  script = {{1, 1}};
  run_modem_message_step();
  EXPECT_EQ(box_lines(), (std::vector<std::string>{"Machines linked", "Old Zarnok detected - Incompatible data protocols",
                                                   "Update Zarnok with compatible version", "supplied on Vrel CD"}));
  EXPECT_EQ(serial_link_connected, 0);
  EXPECT_EQ(modem.modem_message_type, MODEM_JOB_NONE);

  initialise_modem_message_box();
  // The script is used up, so the partner is silent in this second hand-shake.
  start_modem_job(MODEM_JOB_HANDSHAKE);
  modem.handshake_step = HANDSHAKE_PRODUCT;
  // A single turn covers the whole wait for the product, so the time-out and the end of the job
  // are both seen after it.
  run_modem_message_step();
  EXPECT_EQ(box_lines(), (std::vector<std::string>{"No response - Timed out", "No connection - Aborting"}));
  EXPECT_EQ(modem.modem_message_type, MODEM_JOB_NONE);
  EXPECT_EQ(connection_mode, CONNECTION_NONE);
}

TEST_F(ModemEngine, ThePartnersProductIsAwaitedWhileItsPlayerWalksOverToPressStartGame) {
  // The partner's program starts its hand-shake half a minute after this one.
  two_player_setup.connection_type = TWO_PLAYER_CABLE;
  start_modem_job(MODEM_JOB_HANDSHAKE);
  modem.handshake_step = HANDSHAKE_PRODUCT;
  constexpr int32_t HALF_A_MINUTE = 30 * 100;  // ticks
  int32_t ticks = 0;
  // Called while this side waits on an empty port, and it moves the clock one tick at a time. The
  // partner stays silent up to tick 3000, sends its product once, and from then on answers
  // requests to send again.
  set_byte_pair_idle(pair.a, [&] {
    advance_virtual_ticks(1);
    if (++ticks < HALF_A_MINUTE) return;
    if (ticks == HALF_A_MINUTE) {
      const uint8_t product[2] = {VREL_PRODUCT_NUMBER, MENU_HANDSHAKE_VERSION};
      tx_secure(partner, product, 2);
    }
    // Its receive answers this end's requests ('f') for what it missed.
    bool asked = false;
    // Reads everything that is waiting and remembers whether a request was in it; several requests
    // are answered by one repeat.
    for (int32_t b; (b = get_serial_char(line.comms)) >= 0;) asked = asked || b == 'f';
    if (asked) send_requested_data(partner, 0);
  });
  // One turn has to last through the half minute; a shorter limit on the wait would end in "No
  // connection - Aborting".
  run_modem_message_step();
  EXPECT_EQ(box_lines(), std::vector<std::string>{"Machines linked"});
  EXPECT_EQ(modem.handshake_step, HANDSHAKE_OPTIONS);
  EXPECT_EQ(serial_link_connected, 1);
}

TEST_F(ModemEngine, BytesQueuedWithinOneTurnAllGoInTheirOrder) {
  two_player_setup.connection_type = TWO_PLAYER_CABLE;
  // The leader's side: the map, a line, Commit and the take-off chosen
  // before its next turn, one byte sent and acknowledged a turn.
  start_modem_job(MODEM_JOB_HANDSHAKE);
  modem.handshake_step = HANDSHAKE_LEADER_SEND;
  const Bytes chosen{MENU_BYTE_VURAV, MENU_BYTE_FIRST_LINE + 1, MENU_BYTE_COMMIT, MENU_BYTE_TAKE_OFF};
  // All four are queued before the engine runs, so a place for just one byte would lose the
  // earlier ones.
  for (uint8_t byte : chosen) send_a_menu_byte(byte);
  // One acknowledgement for each byte; the job ends after the take-off byte has been acknowledged.
  script = {{1}, {1}, {1}, {1}};
  run_until_idle();
  for (uint8_t byte : chosen) EXPECT_EQ(partner_reads(1), Bytes{byte});
  EXPECT_EQ(ready_for_sync_packet(), 1);

  // Idle: a chat line and Start Game within one turn, each in a turn of its own.
  start_modem_job(MODEM_JOB_HANDSHAKE);
  modem.handshake_step = HANDSHAKE_IDLE;
  std::snprintf(modem.settings.command_text, sizeof modem.settings.command_text, "%s", "GO");
  send_a_menu_byte(MENU_BYTE_CHAT);
  send_a_menu_byte(MENU_BYTE_START_GAME);
  // In the idle step the partner answers each turn with a byte of its own, here one that says
  // nothing.
  script = {{MENU_BYTE_NONE}, {MENU_BYTE_NONE}};
  // Two turns for two bytes: the first takes the chat byte with its text, the second the start.
  run_modem_message_step();
  run_modem_message_step();
  EXPECT_EQ(partner_reads(1), Bytes{MENU_BYTE_CHAT});
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(partner_reads(CHAT_TEXT_BYTES).data())), "GO");
  EXPECT_EQ(partner_reads(1), Bytes{MENU_BYTE_START_GAME});
  // Start Game sends the hand-shake back to the exchange of products, so the options are agreed
  // anew.
  EXPECT_EQ(modem.handshake_step, HANDSHAKE_PRODUCT);

  // A full queue takes no more, and what waits for a link gone never goes.
  uint32_t place = 0;
  // Fills the queue to its last place. The value kept is that of the last byte, by which
  // menu_byte_taken can tell later whether it has gone.
  for (uint32_t i = 0; i < MENU_BYTE_QUEUE_SIZE; ++i) place = send_a_menu_byte(MENU_BYTE_FIRST_LINE + i);
  EXPECT_EQ(menu_byte_taken(place), 0);
  // A byte that found no room counts as taken, so a caller waiting for it does not wait for
  // something that was not queued.
  EXPECT_EQ(menu_byte_taken(send_a_menu_byte(MENU_BYTE_COMMIT)), 1) << "refused";
  EXPECT_EQ(get_menu_byte(), MENU_BYTE_FIRST_LINE);
  // Hanging up empties the queue, and the bytes dropped count as taken, so what waits on them is
  // released.
  hang_up_the_phone();
  EXPECT_EQ(get_menu_byte(), MENU_BYTE_NONE);
  EXPECT_EQ(menu_byte_taken(place), 1);
}

TEST_F(ModemEngine, TheWingmanReplaysTheLeadersBytesAndAcknowledgesEach) {
  two_player_setup.connection_type = TWO_PLAYER_CABLE;
  start_modem_job(MODEM_JOB_HANDSHAKE);
  modem.handshake_step = HANDSHAKE_WINGMAN_MAP;
  // Each step accepts certain bytes. The 77 means nothing in the map step, and a map byte means
  // nothing in the take-off step, so those two change neither the step nor the replayed byte.
  // MENU_BYTE_NO_MAP moves on to the missions without being replayed.
  script = {{77}, {MENU_BYTE_NO_MAP}, {MENU_BYTE_FIRST_LINE + 3}, {MENU_BYTE_COMMIT}, {MENU_BYTE_VURAV}, {MENU_BYTE_TAKE_OFF}};
  const int32_t steps[] = {HANDSHAKE_WINGMAN_MAP, HANDSHAKE_WINGMAN_MISSION, HANDSHAKE_WINGMAN_MISSION,
                           HANDSHAKE_WINGMAN_TAKE_OFF, HANDSHAKE_WINGMAN_TAKE_OFF, HANDSHAKE_PRODUCT};
  // When a byte is passed over, the value of the turn before stays, which is why MENU_BYTE_COMMIT
  // stands twice.
  const int32_t replayed[] = {0, 0, MENU_BYTE_FIRST_LINE + 3, MENU_BYTE_COMMIT, MENU_BYTE_COMMIT, MENU_BYTE_TAKE_OFF};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    run_modem_message_step();
    EXPECT_EQ(modem.handshake_step, steps[i]);
    EXPECT_EQ(modem.last_replayed_byte, replayed[i]);
    // The acknowledgement goes out also for a byte that was passed over, since the leader waits
    // for one before it sends on.
    EXPECT_EQ(partner_reads(1), Bytes{1});
  }
  EXPECT_EQ(modem.modem_message_type, MODEM_JOB_NONE);
}

// --- two soft modems over the loopback ---------------------------------------

// The answering machine: its own soft modem, reliable link and hand-shake,
// on an OS thread of its own as another program would be.
struct AnsweringMachine {
  BytePort* port = nullptr;
  SerialComms comms{};
  SecureLink link{};
  // Set last in run, so 1 means that the whole hand-shake went through; 0 means that it stopped
  // somewhere on the way.
  std::atomic<int> done{0};
  // These and the strings below are filled on the other thread without a lock, so the test may
  // look at them only after joining it.
  Bytes product, options;
  std::string heard;  // everything the modem said
  std::string since;  // what it said since the last thing waited for

  void send(const std::string& text) {
    for (char c : text) write_byte_port(port, static_cast<uint8_t>(c));
    flush_byte_port(port);
  }
  // Reads until the wanted text has come or 20 seconds of real time are over. What was read is
  // forgotten on a match, so the next call cannot find the same reply again; heard keeps it all
  // for the failure message.
  bool until(const std::string& wanted) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      const int32_t b = read_byte_port(port);
      if (b < 0) {
        // An empty port is normal while the other side works; the short sleep keeps the loop from
        // using up the processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      heard += static_cast<char>(b);
      since += static_cast<char>(b);
      if (since.find(wanted) != std::string::npos) {
        since.clear();
        return true;
      }
    }
    return false;
  }
  void run() {
    // Turns the echo off and lets the modem answer at the first ring.
    send("ATE0S0=1\r");
    if (!until("OK\r\n") || !until("CONNECT")) return;
    // Takes the speed and the line end that follow CONNECT; left in the port, they would be read
    // as the beginning of the link's data.
    until("\r\n");
    // The port passes from plain text to the reliable link here, after the modem's last line has
    // been read.
    attach_serial_comms(comms, port, SERIAL_MODEM);
    link.comms = &comms;
    reset_secure(link);
    link.fast_timeout = MENU_LINK_TIMEOUT;
    product.resize(2);
    options.resize(6);
    // This side listens before it sends in both exchanges, and it gives up as soon as one of them
    // fails, leaving done at 0.
    if (rx_secure(link, product.data(), 2, 0) != RX_SECURE_RECEIVED) return;
    const uint8_t mine[2] = {VREL_PRODUCT_NUMBER, MENU_HANDSHAKE_VERSION};
    tx_secure(link, mine, 2);
    if (rx_secure(link, options.data(), 6, 0) != RX_SECURE_RECEIVED) return;
    // Combat, player 2, thick fog, day and night, crashing.
    const uint8_t theirs[6] = {GAME_MODE_COMBAT, 1, 3, 1, 1, 0};
    tx_secure(link, theirs, 6);
    done = 1;
  }
};

TEST(SoftModemLink, ADialledSoftModemAnswersAndTheMachinesShakeHands) {
  test_support::TemporaryTree tree;
  // The agreed game takes off at the end.
  menu_test::write_take_off_files(tree);
  // Two threads talk over a real connection here, so time has to run by itself.
  set_timer_virtual(false);
  initialise_windows_timer();
  set_preferences_filename("prefs.cfg");
  modem = ModemState{};
  two_player_setup = TwoPlayerSetup{};
  // A short escape guard, so that the hang-ups go quickly.
  set_preferences_string("MODEM7", "Soft Modem|ATS12=5|ATE0|");
  set_preferences_int("MODEM_TYPE", 7);
  load_modem_commands(1);
  set_serial_port_name(0, "modem:127.0.0.1:0", false);

  AnsweringMachine answering;
  char error[160];
  // Port 0 lets the system choose a free one, so runs side by side do not collide; the number
  // chosen is asked for below.
  answering.port = open_byte_port("modem:127.0.0.1:0", 28800, false, error, sizeof error);
  ASSERT_NE(answering.port, nullptr) << error;
  const int32_t phone_port = byte_port_local_port(answering.port);
  // Started before the dialling, so that the modem is set to answer by the time the call comes.
  std::thread other([&answering] { answering.run(); });

  two_player_setup.connection_type = TWO_PLAYER_MODEM;
  two_player_setup.player_game_mode = GAME_MODE_COMBAT;
  two_player_setup.position = 0;
  two_player_setup.weather = 1;
  modem.settings.baud_rate = 4;  // 28800
  product_number = VREL_PRODUCT_NUMBER;
  ASSERT_EQ(initialise_modem(), 1);
  // One deadline for both jobs together: the set-up and the call share these 30 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto run_job = [&deadline] {
    // On a missed deadline the loop just ends, and the checks after it report what is missing.
    while (modem.modem_message_type != MODEM_JOB_NONE && std::chrono::steady_clock::now() < deadline) {
      run_modem_message_step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  };
  // Runs the set-up job, which sends the two commands of the chosen set; each must be answered
  // without complaint.
  run_job();
  EXPECT_TRUE(box_has("ATS12=5"));
  EXPECT_TRUE(box_has("ATE0"));
  EXPECT_FALSE(box_has("Unexpected reply"));

  // The address and port are written with stars in place of dots and the colon, so that the number
  // holds just characters that can be dialled.
  std::snprintf(modem.settings.phone_number, sizeof modem.settings.phone_number, "127*0*0*1*%d", phone_port);
  initialise_modem_message_box();
  start_modem_job(MODEM_JOB_DIAL);
  run_job();
  // The other thread must have finished before its results are read; its waits for the modem's
  // text are limited to 20 seconds each.
  other.join();
  EXPECT_EQ(answering.done.load(), 1) << answering.heard;
  EXPECT_TRUE(box_has("Dialing phone number"));
  EXPECT_TRUE(box_has("ATDT " + std::string(modem.settings.phone_number)));
  EXPECT_TRUE(box_has("CONNECT 28800"));
  EXPECT_TRUE(box_has("Machines linked"));
  EXPECT_TRUE(box_has("Updating Menu Buttons"));
  EXPECT_EQ(serial_link_connected, 1);
  EXPECT_EQ(answering.product, (Bytes{VREL_PRODUCT_NUMBER, MENU_HANDSHAKE_VERSION}));
  // What this side sent: combat, position 0, its own weather 1, and zeros for the options not set
  // here.
  EXPECT_EQ(answering.options, (Bytes{GAME_MODE_COMBAT, 0, 1, 0, 0, 0}));
  // Combat: the worse weather and the partner's set options win.
  EXPECT_EQ(two_player_setup.weather, 3);
  // Both were 0 on this side, so the 1 can only have come from the partner.
  EXPECT_EQ(two_player_setup.start_time, 1);
  EXPECT_EQ(two_player_setup.difficulty, 1);
  EXPECT_EQ(modem.handshake_step, HANDSHAKE_PRODUCT);

  // Leaving the program hangs up within its wait: the partner loses its carrier.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  initialise_modem_message_box();
  exit_vrel_hang_up_modem();
  EXPECT_TRUE(box_has("OK")) << box_lines().size();
  const auto lost = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The loss of the carrier reaches the other modem a little later over the connection, so it is
  // watched for up to ten seconds and not checked at once.
  while (get_modem_carrier_status(answering.comms) && std::chrono::steady_clock::now() < lost) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(get_modem_carrier_status(answering.comms), 0);
  // The answering side has its own port, which the hang-up of this side does not close.
  deinitialise_serial_comms(answering.comms);
  serial_link_connected = 0;
  deinitialise_windows_timer();
}

}  // namespace
}  // namespace vrel
