// The two-player screen's controls: the port settings written at once, the
// refusals that undo a press, the game mode's steps, the text fields' rules
// and the partner's presses.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "library/config/preferences.h"
#include "library/os/byte_pair.h"
#include "library/os/timer.h"
#include "library/system/secure_link.h"
#include "library/system/input.h"
#include "library/system/serial_comms.h"
#include "library/testkit/test_support.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_widgets.h"
#include "source/game_state.h"
#include "source/menus/menu_screens.h"
#include "source/menus/modem_control.h"
#include "source/menus/modem_screen.h"
#include "source/menus/tests/menu_test_support.h"
#include "source/zknet/links.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/serial_link.h"
#include "source/zknet/tests/modem_line_partner.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

std::string text(const UiObject* o) {
  const char* t = get_object_text(o);
  return t ? t : "";
}

int key(const char* name) {
  int value = -99;
  get_preferences_int(name, &value);
  return value;
}

// As the toolkit does it: a radio button comes on, a toggle flips; then
// its handler hears the action.
void press(UiObject* o, int32_t y = 0) {
  int32_t z = 1;
  if (o->kind == UI_RADIO_BUTTON) {
    do_radio_button_push(o);
  } else if (o->kind == UI_BUTTON) {
    z = !get_object_on(o);
    set_object_on(o, z);
  }
  InputEvent e{EVENT_ACTION, z, 0, y, 0};
  o->callback(o, &e);
}

void type(UiObject* field, const std::string& keys) {
  for (char ch : keys) {
    InputEvent e{EVENT_KEY, 0, static_cast<unsigned char>(ch), 0, 0};
    field->callback(field, &e);
  }
}

std::vector<std::string> message_lines() {
  std::vector<std::string> lines;
  for (int32_t i = 0; i < modem.message_line; ++i) lines.emplace_back(modem.message_lines[i]);
  return lines;
}

class ModemScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<data_builder::DataFile> files;
    data_builder::add_toolkit_files(files);
    data_builder::add_menu_screen_files(files);
    menu_test::write_data_files(tree_, files);
    set_preferences_filename("prefs.cfg");
    set_preferences_int("COM_PORT", 3);
    set_preferences_int("BAUD_RATE", 7);
    modem = ModemState{};
    two_player_setup = TwoPlayerSetup{};
    modem_screen_state = ModemScreenState{};
    serial_link_connected = 0;
    keyboard_object = nullptr;
    menu_test::use_menu_display();
    create_menu_objects();
  }
  void TearDown() override { keyboard_object = nullptr; }
  test_support::TemporaryTree tree_;
  ModemScreenControls& c = modem_controls;
};

TEST_F(ModemScreen, PortAndSpeedChoicesAreReadAndWrittenAtOnce) {
  EXPECT_EQ(modem.settings.com_port, 3);
  EXPECT_TRUE(get_object_on(c.com_port[3]));
  EXPECT_TRUE(get_object_on(c.baud_rate[7]));
  struct Case {
    UiObject* button;
    const char* key;
    int value;
    const char* also_key;  // the port's interrupt follows it
    int also_value;
  };
  const Case cases[] = {
      {c.com_port[1], "COM_PORT", 1, "IRQ_NUMBER", 1},  // COM2: IRQ 3
      {c.com_port[2], "COM_PORT", 2, "IRQ_NUMBER", 2},  // COM3: IRQ 4
      {c.port_irq[5], "IRQ_NUMBER", 5, nullptr, 0},
      {c.baud_rate[6], "BAUD_RATE", 6, nullptr, 0},
      {c.pulse, "PHONE_TYPE", 1, nullptr, 0},
      {c.tone, "PHONE_TYPE", 0, nullptr, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(get_object_text(k.button));
    press(k.button);
    EXPECT_EQ(key(k.key), k.value);
    if (k.also_key) {
      EXPECT_EQ(key(k.also_key), k.also_value);
      EXPECT_TRUE(get_object_on(c.port_irq[k.also_value]));
    }
  }
  EXPECT_EQ(modem.settings.com_port, 2);
  EXPECT_EQ(modem.settings.port_interrupt, 5);
  EXPECT_EQ(modem.settings.baud_rate, 6);
  // The player sees what the port opens here.
  set_serial_port_name(1, "tcp:localhost:5400", false);
  press(c.com_port[1]);
  EXPECT_EQ(message_lines().back(), "Com 2: tcp:localhost:5400");
}

TEST_F(ModemScreen, ASixRateModemHidesTheRatesItCannotTake) {
  press(c.baud_rate[2]);  // 14400
  std::snprintf(modem.modem_type_names[1], MODEM_TYPE_NAME_SIZE, "%s", "US Robotics");
  modem.modem_type_visible[1] = 1;
  press(c.modem_type_button);
  ASSERT_TRUE(get_object_displayable(c.modem_type_list));
  press(c.modem_types[1]);
  EXPECT_EQ(key("MODEM_TYPE"), 1);
  EXPECT_EQ(text(c.modem_type_button), "US Robotics");
  EXPECT_TRUE(get_object_on(c.baud_rate[1]));  // 9600 in place of 14400
  EXPECT_FALSE(get_object_displayable(c.baud_rate[2]));
  EXPECT_FALSE(get_object_displayable(c.baud_rate[4]));
  EXPECT_EQ(key("BAUD_RATE"), 2);  // not rewritten
  EXPECT_EQ(get_object_y(c.baud_rate[5]), 21);
  EXPECT_EQ(get_object_width(c.baud_rate[7]) + 1, 70);
  press(c.modem_type_button);
  press(c.modem_types[0]);
  for (UiObject* b : c.baud_rate) EXPECT_TRUE(get_object_displayable(b));
  EXPECT_EQ(get_object_width(c.baud_rate[7]) + 1, 52);
}

TEST_F(ModemScreen, RefusedPressesAreUndone) {
  // A connection type change while a modem job runs or a field is open.
  modem.modem_message_type = MODEM_JOB_SET_UP;
  press(c.network);
  EXPECT_TRUE(get_object_on(c.direct));
  EXPECT_FALSE(get_object_on(c.network));
  EXPECT_EQ(two_player_setup.connection_type, TWO_PLAYER_CABLE);
  // Answering during the set-up job, dialling without a number.
  modem.modem_message_type = MODEM_JOB_SET_UP;
  press(c.auto_answer);
  EXPECT_FALSE(get_object_on(c.auto_answer));
  EXPECT_FALSE(get_object_on(c.manual_answer));
  modem.modem_message_type = MODEM_JOB_NONE;
  press(c.dial);
  EXPECT_FALSE(get_object_on(c.dial));
  EXPECT_EQ(modem.modem_message_type, MODEM_JOB_NONE);
  // "Set" without a number.
  press(c.phone_book_set);
  EXPECT_FALSE(get_object_on(c.phone_book_set));
  // With the phone field open, the command field and the network stay shut.
  press(c.phone_number_button);
  ASSERT_EQ(keyboard_object, c.phone_number_text);
  press(c.command_button);
  EXPECT_FALSE(get_object_on(c.command_button));
  press(c.network);
  EXPECT_TRUE(get_object_on(c.direct));
  // The modem type cannot change while the modem is in use.
  keyboard_object = nullptr;
  two_player_setup.connection_type = TWO_PLAYER_MODEM;
  press(c.modem_type_button);
  EXPECT_FALSE(get_object_on(c.modem_type_button));
  EXPECT_FALSE(get_object_displayable(c.modem_type_list));
}

TEST_F(ModemScreen, TheGameModeStepsAndTheScreenFollows) {
  struct Case {
    int32_t before, after;
    const char* player_1;
    bool options_shown;
    int32_t start_y;
    const char* text;
  };
  const Case cases[] = {
      {1, 3, "Pilot", false, 272, "Pilot / WSO"},
      {3, 2, "Player 1", false, 272, "Single Missions"},
      {2, 1, "Player 1", true, 365, "Combat"},
      {4, 2, "Player 1", false, 272, "Single Missions"},
      {5, 2, "Player 1", false, 272, "Single Missions"},
      {6, 6, "PlayerV 1", false, 272, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.before);
    two_player_setup.player_game_mode = k.before;
    press(c.game_mode_button);
    EXPECT_EQ(two_player_setup.player_game_mode, k.after);
    EXPECT_EQ(text(c.player_1), k.player_1);
    EXPECT_EQ(get_object_displayable(c.weather_box) != 0, k.options_shown);
    EXPECT_EQ(get_object_displayable(c.graphic3) != 0, !k.options_shown);
    EXPECT_EQ(get_object_y(c.start_game_box), k.start_y);
    EXPECT_EQ(text(c.game_mode_button), k.text);
  }
  // The partner's press carries the mode it stepped from.
  two_player_setup.player_game_mode = GAME_MODE_COMBAT;
  InputEvent remote{EVENT_ACTION, 0, GAME_MODE_PILOT_GUNNER, -1, 0};
  c.game_mode_button->callback(c.game_mode_button, &remote);
  EXPECT_EQ(two_player_setup.player_game_mode, GAME_MODE_COOPERATIVE);
}

TEST_F(ModemScreen, OptionsAndPositionNameThePlayer) {
  two_player_setup.player_game_mode = GAME_MODE_COMBAT;
  press(c.player_2);
  EXPECT_EQ(two_player_setup.position, 1);
  EXPECT_EQ(rank_mode, RANK_WINGMAN);
  EXPECT_STREQ(net_game.my_current_zknet_name, "Player 2");
  two_player_setup.player_game_mode = GAME_MODE_PILOT_GUNNER;
  press(c.player_1);
  EXPECT_STREQ(net_game.my_current_zknet_name, "Alpha-95");
  press(c.weather[3]);
  press(c.night);
  press(c.crashing);
  EXPECT_EQ(two_player_setup.weather, 3);
  EXPECT_EQ(two_player_setup.start_time, 1);
  EXPECT_EQ(two_player_setup.difficulty, 1);
  // The partner presses options; port and connection controls stay this player's.
  InputEvent remote{EVENT_ACTION, 1, 0, -1, 0};
  c.weather[1]->callback(c.weather[1], &remote);
  EXPECT_EQ(two_player_setup.weather, 1);
  EXPECT_TRUE(get_object_on(c.weather[1]));
  // Over the network the partner's choices come as menu selections.
  replay_two_player_selection(MENU_SELECTION_CRASHING - 1, 0);
  EXPECT_EQ(two_player_setup.difficulty, 0);
  EXPECT_TRUE(get_object_on(c.no_crashing));
  two_player_setup.player_game_mode = GAME_MODE_COMBAT;
  replay_two_player_selection(MENU_SELECTION_GAME_MODE, GAME_MODE_COOPERATIVE);
  EXPECT_EQ(two_player_setup.player_game_mode, GAME_MODE_COMBAT);
  EXPECT_EQ(text(c.game_mode_button), "Combat");
  c.com_port[0]->callback(c.com_port[0], &remote);
  EXPECT_EQ(key("COM_PORT"), 3);
  c.network->callback(c.network, &remote);
  EXPECT_EQ(two_player_setup.connection_type, TWO_PLAYER_CABLE);
}

TEST_F(ModemScreen, TextFieldsTakeOnlyWhatFits) {
  press(c.phone_number_button);
  type(c.phone_number_text, "0123abc-45\x81");
  EXPECT_EQ(text(c.phone_number_text), "0123-45");
  type(c.phone_number_text, std::string(60, '9'));
  EXPECT_LT(text(c.phone_number_text).size(), 50u);
  type(c.phone_number_text, "\x1b" "555\b6\r");
  EXPECT_EQ(text(c.phone_number_button), "556");
  EXPECT_EQ(keyboard_object, nullptr);
  EXPECT_STREQ(modem.settings.phone_number, "556");

  // Stored in the phone book with an empty name, the entry shows "-".
  press(c.phone_book_set);
  ASSERT_TRUE(get_object_on(c.phone_book_set));
  press(c.phone_book[3]);
  ASSERT_EQ(keyboard_object, c.phone_book_name_text);
  type(c.phone_book_name_text, "\r");
  EXPECT_EQ(text(c.phone_book[3]), "-");
  char stored[64] = {};
  get_preferences_string("PHONE_BOOK_NUMBER3", stored, sizeof stored);
  EXPECT_STREQ(stored, "556");
  // Recalling an entry without a number empties the phone number.
  press(c.phone_book[4]);
  EXPECT_EQ(text(c.phone_number_button), "");
}

TEST_F(ModemScreen, TheCommandLineSendsAModemCommandOrAChatMessage) {
  press(c.command_button);
  type(c.command_text, "ATI4\r");
  EXPECT_EQ(modem.modem_message_type, MODEM_JOB_USER_COMMAND);
  EXPECT_EQ(message_lines().back(), "Sending modem command");
  EXPECT_STREQ(modem.settings.command_text, "ATI4");

  modem.modem_message_type = MODEM_JOB_NONE;
  modem.marks.chat_on = 1;
  refresh_modem_screen();
  EXPECT_EQ(text(c.command_label), "Message");
  press(c.command_button);
  type(c.command_text, "\x1b" "ready when you are\r");
  EXPECT_EQ(get_menu_byte(), MENU_BYTE_CHAT);
  EXPECT_STREQ(modem.settings.command_text, "ready when you are");
  EXPECT_EQ(modem.modem_message_type, MODEM_JOB_NONE);
  // An empty line sends nothing.
  clear_menu_bytes();
  press(c.command_button);
  type(c.command_text, "\x1b\r");
  EXPECT_EQ(get_menu_byte(), MENU_BYTE_NONE);
}

TEST_F(ModemScreen, StartGameByConnection) {
  // A cable on a port that will not open: the box says why, and the player
  // may choose another port.
  set_serial_port_name(0, "/nonexistent/vrel-tty", false);
  press(c.com_port[0]);
  press(start_game_button);
  EXPECT_EQ(modem.modem_message_type, MODEM_JOB_NONE);
  EXPECT_NE(message_lines().back().find("/nonexistent/vrel-tty"), std::string::npos) << message_lines().back();
  EXPECT_TRUE(get_object_displayable(c.com_port[1])) << "the port stays to be chosen";

  // A cable on a new pseudo-terminal: the hand-shake starts and the player
  // sees the path the other program opens.
  set_serial_port_name(0, "pty", false);
  press(c.com_port[0]);
  press(start_game_button);
  EXPECT_EQ(modem.modem_message_type, MODEM_JOB_HANDSHAKE);
  const std::vector<std::string> lines = message_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Testing Link");
  EXPECT_EQ(lines[1].rfind("Partner's port: /dev/", 0), 0u) << lines[1];
  EXPECT_FALSE(get_object_displayable(c.com_port[1])) << "the port is frozen";
  deinitialise_serial_comms();
  modem.modem_message_type = MODEM_JOB_NONE;

  // The link up: this player's press goes to the partner; the partner's
  // press is not sent back and starts the agreement again.
  serial_link_connected = 1;
  modem.handshake_step = HANDSHAKE_IDLE;
  press(start_game_button);
  EXPECT_EQ(get_menu_byte(), MENU_BYTE_START_GAME);
  EXPECT_FALSE(get_object_on(start_game_button));
  EXPECT_FALSE(get_object_displayable(c.network)) << "the connection type is frozen";
  clear_menu_bytes();
  InputEvent remote{EVENT_ACTION, 0, 0, -1, 0};
  start_game_button->callback(start_game_button, &remote);
  EXPECT_EQ(get_menu_byte(), MENU_BYTE_NONE);
  EXPECT_EQ(modem.handshake_step, HANDSHAKE_PRODUCT);

  // On the network, before this machine knows its number.
  serial_link_connected = 0;
  two_player_setup.connection_type = TWO_PLAYER_NETWORK;
  my_connection_number = -1;
  press(start_game_button);
  EXPECT_EQ(message_lines().back(), "Not Connected to Network. Try another channel");
}

// The screen's port joined in memory to a partner that answers each wait
// of the hand-shake with its next frame, on the virtual clock.
class LinkedModemScreen : public ModemScreen {
 protected:
  using Bytes = std::vector<uint8_t>;
  void SetUp() override {
    ModemScreen::SetUp();
    menu_test::write_take_off_files(tree_);
    set_timer_virtual(true);
    line.join();
  }
  void TearDown() override {
    line.leave();
    serial_link_connected = 0;
    set_timer_virtual(false);
    ModemScreen::TearDown();
  }
  Bytes partner_reads(int32_t length) { return line.reads(length); }
  void run_turns(int32_t turns) {
    for (int32_t i = 0; i < turns && modem.modem_message_type != MODEM_JOB_NONE; ++i) {
      run_modem_message_step();
      refresh_modem_screen();
    }
  }
  test::ModemLinePartner line;
  std::deque<Bytes>& script = line.script;
};

TEST_F(LinkedModemScreen, StartGameAgreesTheOptionsWithThePartnerAndStartsAgainFromIdle) {
  // The modems are connected: Start Game shakes hands over the line.
  two_player_setup.connection_type = TWO_PLAYER_MODEM;
  do_radio_button_push(c.modem);
  press(c.weather[1]);
  script = {{VREL_PRODUCT_NUMBER, MENU_HANDSHAKE_VERSION}, {GAME_MODE_COMBAT, 1, 2, 0, 1, 0}};
  press(start_game_button);
  EXPECT_EQ(modem.modem_message_type, MODEM_JOB_HANDSHAKE);
  run_turns(2);
  EXPECT_EQ(partner_reads(2), (Bytes{VREL_PRODUCT_NUMBER, MENU_HANDSHAKE_VERSION}));
  EXPECT_EQ(partner_reads(6), (Bytes{GAME_MODE_COMBAT, 0, 1, 0, 0, 0}));
  run_turns(4);
  EXPECT_EQ(serial_link_connected, 1);
  // The larger weather and the partner's crashing are taken, and shown frozen.
  EXPECT_EQ(two_player_setup.weather, 2);
  EXPECT_TRUE(get_object_on(c.weather[2]));
  EXPECT_FALSE(get_object_displayable(c.weather[1]));
  EXPECT_TRUE(get_object_on(c.crashing));
  EXPECT_FALSE(get_object_displayable(c.no_crashing));
  EXPECT_FALSE(get_object_displayable(c.direct)) << "the connection type is frozen while linked";
  const std::vector<std::string> lines = message_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Machines linked"), lines.end());

  // Refused options left both machines idle: this player's start goes over,
  // then both begin again.
  start_modem_job(MODEM_JOB_HANDSHAKE);
  modem.handshake_step = HANDSHAKE_IDLE;
  press(start_game_button);
  script = {{MENU_BYTE_NONE}};
  run_turns(1);
  EXPECT_EQ(partner_reads(1), Bytes{MENU_BYTE_START_GAME});
  EXPECT_EQ(modem.handshake_step, HANDSHAKE_PRODUCT);

  // The partner's start is pressed here and not sent back.
  modem.handshake_step = HANDSHAKE_IDLE;
  script = {{MENU_BYTE_START_GAME}};
  run_turns(1);
  EXPECT_EQ(modem.last_replayed_byte, MENU_BYTE_START_GAME);
  EXPECT_EQ(partner_reads(1), Bytes{MENU_BYTE_NONE});
  EXPECT_EQ(get_menu_byte(), MENU_BYTE_NONE);
  EXPECT_EQ(modem.handshake_step, HANDSHAKE_PRODUCT);
}

TEST_F(LinkedModemScreen, AHandShakeThatTimedOutCanBeStartedAgain) {
  two_player_setup.connection_type = TWO_PLAYER_MODEM;
  do_radio_button_push(c.modem);
  press(start_game_button);
  ASSERT_EQ(modem.modem_message_type, MODEM_JOB_HANDSHAKE);
  run_turns(50);  // the partner never answers
  const std::vector<std::string> lines = message_lines();
  ASSERT_NE(std::find(lines.begin(), lines.end(), "No connection - Aborting"), lines.end());
  ASSERT_NE(modem.modem_message_type, MODEM_JOB_HANDSHAKE);
  modem.modem_message_type = MODEM_JOB_NONE;  // the modem's own hang-up, done
  press(start_game_button);
  EXPECT_EQ(modem.modem_message_type, MODEM_JOB_HANDSHAKE) << "the second Start Game was not taken";
}

}  // namespace
}  // namespace vrel
