// The network lobby over the in-process hub: the menus built for machine 0,
// the other machines scripted peers. The screen shows what the selected
// machine knows, so each check selects the lobby's machine first.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "library/3dvisual/object_library.h"
#include "library/config/preferences.h"
#include "library/maths/trig_tables.h"
#include "library/system/threads.h"
#include "library/testkit/test_theatre.h"
#include "library/ui/ui_widgets.h"
#include "library/ui/ui_object.h"
#include "source/drone/drone_headers.h"
#include "source/game_thread.h"
#include "source/menus/front_end.h"
#include "source/menus/game_flow.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_screens.h"
#include "source/menus/missions.h"
#include "source/menus/mission_select.h"
#include "source/menus/modem_control.h"
#include "source/menus/network_screen.h"
#include "source/menus/pilot_log.h"
#include "source/menus/tests/menu_test_support.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/tests/net_machines.h"

namespace vrel::test {
namespace {

using test_support::TemporaryTree;

// open_lobby adds this machine before the peers, so it is index 0 in Machines and the peers are 1
// and up in the order they are listed.
constexpr int32_t LOBBY = 0;

// The stack pointer counts the pushed screens, so the top one lies just below it. An empty stack
// gives null instead of a read at index -1.
UiObject* top_screen() { return screen_stack_pointer ? screen_stack[screen_stack_pointer - 1] : nullptr; }
// A null object and an object without text both read as "", so a blank slot compares like any
// other string.
std::string text_of(const UiObject* object) { return object && object->text.text ? object->text.text : ""; }

// The fourth field tells a press of this player's own (0) from a replayed one (-1). z is the state
// a button goes to: 1 for a radio or a switch turned on, 0 for a plain button.
InputEvent press_event(int32_t z = 0) { return InputEvent{EVENT_ACTION, z, 0, 0, 0}; }
// What a partner's replayed press looks like.
InputEvent remote_event(int32_t z = 0) { return InputEvent{EVENT_ACTION, z, 0, -1, 0}; }

// Takeoff starts a flight as a thread, so this count shows whether a press was obeyed. Records
// with id 0 are skipped before their name is looked at.
int32_t game_threads() {
  int32_t n = 0;
  for (const ThreadRecord& t : thread) n += t.id && std::string(t.name) == GAME_THREAD_NAME ? 1 : 0;
  return n;
}

// The list ends at its first null entry or at its full size. An empty list answers true, so the
// answer says something only once the menus are built.
bool options_buttons_shown() {
  for (int i = 0; i < MAX_OPTIONS_BUTTONS && options_buttons[i]; ++i)
    if (!get_object_displayable(options_buttons[i])) return false;
  return true;
}

// The two-player message box's last line.
std::string last_message() {
  // message_line is one past the newest line. At 0 the answer is "", which the takeoff checks read
  // as no message.
  return modem.message_line > 0 ? modem.message_lines[modem.message_line - 1] : "";
}

// Gives 0 or 1 and not the raw flag bit, so the checks can compare it with plain numbers.
int32_t takes_presses(const UiObject* object) { return (object->flags & UI_INTERACTION) ? 1 : 0; }

// An own press switches the radio and then tells its handler. A replayed one only delivers the
// event, so any change that follows is the handler's own doing.
void press_radio(int32_t radio, bool remote = false) {
  UiObject* r = network_lobby.option_radios[radio];
  InputEvent e = remote ? remote_event(1) : press_event(1);
  if (!remote) do_radio_button_push(r);
  notify(r, &e);
}

// The key goes straight to the name field and not by way of keyboard_object, so a key can be tried
// on the field whichever object has the keyboard.
void type_key(int32_t character, bool remote = false) {
  InputEvent e{EVENT_KEY, 0, character, remote ? -1 : 0, 0};
  notify(network_lobby.player_name, &e);
}

// Everything the checks compare about one row, gathered into a value so that a single EXPECT_EQ
// covers it all and a failure prints the whole row.
struct SlotView {
  bool shown, server;
  std::string picture, aircraft, name, score;
  bool operator==(const SlotView&) const = default;
};
// GoogleTest finds this operator for its failure messages; without it a mismatch would be printed
// as raw bytes.
std::ostream& operator<<(std::ostream& o, const SlotView& s) {
  return o << (s.shown ? "shown " : "hidden ") << (s.server ? "server " : "") << s.picture << " '" << s.aircraft
           << "' '" << s.name << "' '" << s.score << "'";
}
// Reads the row's widgets and not the player list, so a check sees what the last fill left on the
// screen. A picture without a file name reads as "".
SlotView view_of(int32_t row) {
  const LoginSlot& s = network_lobby.login_slots[row];
  return {get_object_displayable(s.login_slot_graphic) != 0, get_object_displayable(s.login_slot_server) != 0,
          s.login_slot_graphic->picture.file_name ? s.login_slot_graphic->picture.file_name : "",
          text_of(s.login_slot_aircraft), text_of(s.login_slot_text), text_of(s.login_slot_score)};
}

// The sample menus, missions, objects and theatres; the menus built, the
// lobby's machine and its peers on one hub, all on the lobby's channel.
class Lobby : public ::testing::Test {
 protected:
  // Built in order of need: the files on disk, then the preferences and the display, then the
  // objects, missions and menus that are made from them. flight_screen is pushed only after
  // create_menu_objects, and it stays at the bottom of the stack for the checks to return to.
  void SetUp() override {
    compute_trig_tables();
    std::vector<data_builder::DataFile> files = data_builder::make_mission_files();
    data_builder::add_toolkit_files(files);
    data_builder::add_menu_screen_files(files);
    data_builder::add_3d_object_files(files);
    // The theatres first: they bring an empty object library of their own.
    for (const char* theatre : {"vurav.wz", "korea.wz", "afghan.wz", "saratov.wz"})
      test_support::write_test_theatre(tree_.cwd(), theatre);
    menu_test::write_data_files(tree_, files);
    set_preferences_filename("prefs.cfg");
    menu_test::use_menu_display();
    initialise_3d_objects();
    initialise_drone_headers();
    initialise_missions();
    create_menu_objects();
    load_logs();
    push_screen(flight_screen);
    // A fixed time to count from: the check of silent players sets the clock to this same 10000
    // plus the purge time.
    set_clock(10000);
    game_loop_active = 0;
    product_number = VREL_PRODUCT_NUMBER;
    // These globals outlive a test when several run in one process. The first test counts on
    // options that are all 0, and the slot checks on a kill record without scores.
    net_game.current_preferences = {};
    initialise_multi_player_kill_record();
    initialise_modem_message_box();
  }
  void TearDown() override {
    // open_lobby switches this global from machine to machine. TearDown runs even after a failed
    // ASSERT, so the next test begins as Vrel in any case.
    product_number = VREL_PRODUCT_NUMBER;
    deinitialise_missions();
  }

  // The lobby's machine opens the lobby; the peers (the helicopter by
  // product, here Vrel's unless `zarnok` says otherwise) find everyone.
  void open_lobby(Machines& m, const std::vector<std::string>& peers, const std::vector<bool>& zarnok = {}) {
    // The lowest address goes to the lobby's machine and the peers count up from 0x0A000010. Since
    // connection numbers follow the addresses, the lobby is connection 0 and the peers are 1, 2
    // and so on in the order given.
    m.add(0x0A000001, "Host", BASE_SOCKET_NUMBER);
    for (size_t k = 0; k < peers.size(); ++k)
      m.add(0x0A000010 + static_cast<uint32_t>(k), peers[k], BASE_SOCKET_NUMBER);
    m.select(LOBBY);
    InputEvent go = press_event();
    notify_flight_network_button(nullptr, &go);
    // product_number is a single global for all the machines, so it has to be set before each one
    // sends or polls. Peer k is entry k - 1: {false, true, false} makes machine 2 the only Zarnok.
    // Machine 0 and peers past the end of the list are Vrel.
    auto product = [&](int32_t k) {
      const bool z = k > 0 && static_cast<size_t>(k - 1) < zarnok.size() && zarnok[static_cast<size_t>(k - 1)];
      product_number = z ? ZARNOK_PRODUCT_NUMBER : VREL_PRODUCT_NUMBER;
    };
    // One exchange may not be enough, because an answer sent during a pass can reach a machine
    // that has already been polled in it. So each look for connections is followed by three
    // passes, and the whole is done three times.
    for (int32_t round = 0; round < 3; ++round) {
      m.each([&](int32_t k) {
        product(k);
        broadcast_find_connections();
      });
      for (int32_t i = 0; i < 3; ++i)
        m.each([&](int32_t k) {
          product(k);
          poll_network_messages();
        });
    }
    // The loop leaves the last peer's product here, and the lobby's own side is judged by this
    // value when the slots are filled again.
    product_number = VREL_PRODUCT_NUMBER;
    m.select(LOBBY);
  }

  // Holds the directory that the data files and prefs.cfg are written to. As a member it lasts
  // until TearDown is done.
  TemporaryTree tree_;
};

TEST_F(Lobby, OpeningMakesANetworkDeathmatchOnTheFirstChannelAndExitLeavesItForSinglePlay) {
  DatagramHub hub(3);
  Machines m(hub);
  // A machine left on channel 1 by the two-player screen.
  m.add(0x0A000001, "Host", BASE_SOCKET_NUMBER + 1);
  game_mode = GAME_MODE_SINGLE;
  InputEvent remote = remote_event();
  // The replay comes first, while flight_screen is still on top. The own press after it goes to
  // the same handler and differs only in the event's fourth field.
  notify_flight_network_button(nullptr, &remote);
  EXPECT_EQ(top_screen(), flight_screen) << "a partner's replay opens nothing";
  InputEvent go = press_event();
  notify_flight_network_button(nullptr, &go);
  EXPECT_EQ(top_screen(), network_screen);
  EXPECT_EQ(text_of(network_lobby.player_name), "Host") << "the name the lobby starts with";
  // The machine was added on BASE_SOCKET_NUMBER + 1, so both the channel chosen and the channel
  // open must have moved down by one.
  EXPECT_EQ(network_transport().socket_number, BASE_SOCKET_NUMBER);
  EXPECT_EQ(network_transport().open_socket_number, BASE_SOCKET_NUMBER);
  EXPECT_EQ(network_active, 1);
  EXPECT_EQ(game_mode, GAME_MODE_DEATHMATCH);
  EXPECT_EQ(game_flow, GAME_FLOW_NETWORK_DEATHMATCH);
  EXPECT_FALSE(options_buttons_shown());
  // Opening sets the game mode to deathmatch, but the radios show the option game_type, where 0 is
  // capture the flag and 1 is deathmatch. With the options at 0 the two differ until a radio is
  // pressed.
  EXPECT_EQ(get_object_on(network_lobby.option_radios[RADIO_DEATHMATCH]), 0) << "all options start at 0";
  EXPECT_EQ(get_object_on(network_lobby.option_radios[RADIO_CAPTURE_FLAG]), 1);

  InputEvent exit = press_event();
  notify_network_exit_button(network_lobby.network_exit_button, &exit);
  EXPECT_EQ(top_screen(), flight_screen);
  EXPECT_EQ(network_active, 0);
  EXPECT_EQ(network_transport().open_socket_number, 0);
  EXPECT_EQ(network_transport().network, NETWORK_NONE);
  // Exit has to put back all five modes, or a single game started next would still run with
  // network settings. Comparing them as one vector prints them together when any is off.
  EXPECT_EQ(std::vector<int32_t>({game_mode, connection_mode, rank_mode, control_mode, client_server}),
            std::vector<int32_t>({GAME_MODE_SINGLE, CONNECTION_NONE, RANK_LEADER, CONTROL_BOTH, 0}));
  EXPECT_TRUE(options_buttons_shown());
}

TEST_F(Lobby, PlayersFillTheSlotsOwnSideFirstWithTheirStateThenTheirScores) {
  DatagramHub hub(4);
  Machines m(hub);
  // Joe, the second peer, flies the other helicopter, so his row must move behind Olga's although
  // his connection number is lower.
  open_lobby(m, {"Ivan", "Joe", "Olga"}, {false, true, false});
  // Numbers follow the node addresses: Host 0, Ivan 1, Joe 2, Olga 3.
  ASSERT_EQ(my_connection_number, 0);
  // The picture tells a row's side as seen from this machine: every Vrel row has the own picture
  // and the Zarnok row the other.
  const std::string own = "menuscrn\\russian.bbm", other = "menuscrn\\american.bbm";
  std::vector<SlotView> expected = {{true, true, own, "Vrel", "Host", ""},
                                    {true, false, own, "Vrel", "Ivan", ""},
                                    {true, false, own, "Vrel", "Olga", ""},
                                    {true, false, other, "TX52C", "Joe", ""}};
  for (int32_t row = 0; row < 4; ++row) EXPECT_EQ(view_of(row), expected[static_cast<size_t>(row)]) << row;
  // An empty row is hidden and has its texts blanked, but it still carries the own side's picture.
  for (int32_t row = 4; row < LOGIN_SLOTS; ++row) EXPECT_EQ(view_of(row), (SlotView{false, false, own, "", "", ""}));
  // The list is indexed by connection number and holds the row: the own side takes connections 0,
  // 1 and 3 to rows 0, 1 and 2, so connection 2 lands in row 3.
  EXPECT_EQ(multi_player_list[2].login_slot, 3);

  // Olga presses start: the options lock, and "Ready." shows once.
  m.select(3);
  // Machine 3 is Olga, so her state is looked for in row 2, not row 3.
  network_send_start_game_message();
  m.select(LOBBY);
  poll_network_messages();
  for (UiObject* radio : network_lobby.option_radios) EXPECT_EQ(takes_presses(radio), 0);
  update_network_logins();
  EXPECT_EQ(view_of(2).score, "Ready.");
  update_network_logins();
  EXPECT_EQ(view_of(2).score, "");

  // Once anyone has scored, every slot shows its score.
  multi_player_kill_record[2] = 3;
  update_network_logins();
  std::vector<std::string> scores;
  for (int32_t row = 0; row < 4; ++row) scores.push_back(view_of(row).score);
  // The kill record goes by connection number. The 3 kills of connection 2 are Joe's, so they show
  // in the last row, and the players without a kill get "0" in place of a blank.
  EXPECT_EQ(scores, (std::vector<std::string>{"0", "0", "0", "3"}));

  // A player who goes silent leaves its slot at the lobby's next pass.
  set_clock(10000 + LOBBY_PURGE_TICKS + 100);
  // The clock is now 100 ticks past the purge limit. Only Ivan is heard from again, so Joe and
  // Olga are the silent ones.
  m.select(1);
  broadcast_find_connections();
  m.select(LOBBY);
  // The poll must come before the pass. Ivan's broadcast is still waiting to be read, and until
  // then he has been silent as long as the others.
  poll_network_messages();
  network_find_players_pass();
  std::vector<std::string> names;
  for (int32_t row = 0; row < LOGIN_SLOTS; ++row)
    if (view_of(row).shown) names.push_back(view_of(row).name);
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "Ivan"}));
  // Nor does its entry stay behind to keep the names Takeoff compares apart.
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c)
    if (is_connection_valid(c) || multi_player_list[c].connection_number >= 0) {
      // An entry is checked when either its connection or its list record is in use, so a half
      // that stayed behind alone is caught as well.
      EXPECT_STREQ(get_connection_name(c), multi_player_list[c].name) << c;
    }
}

TEST_F(Lobby, OptionsAreWrittenAndBroadcastButNeitherAReplayNorALockedRadioChangesThem) {
  DatagramHub hub(5);
  Machines m(hub);
  open_lobby(m, {"Ivan"});
  // The options column is the whole state after the press and not just the change, so the rows
  // depend on their order: the fourth still has the fuel, weapons and collisions that the first
  // three switched on.
  struct Case {
    int32_t radio;
    const char* key;
    int32_t value;
    NetworkGameOptions options;  // fuel, weapons, reserved, collisions, game type
    int32_t flow;
  };
  const Case cases[] = {
      {RADIO_FUEL_INFINITE, "Network infinite_fuel", 1, {1, 0, 0, 0, 0}, GAME_FLOW_CAPTURE_THE_FLAG},
      {RADIO_WEAPONS_INFINITE, "Network unlimited_weapons", 1, {1, 1, 0, 0, 0}, GAME_FLOW_CAPTURE_THE_FLAG},
      {RADIO_COLLISIONS_ON, "Network collisions", 1, {1, 1, 0, 1, 0}, GAME_FLOW_CAPTURE_THE_FLAG},
      {RADIO_DEATHMATCH, "Network deathmatch", 1, {1, 1, 0, 1, 1}, GAME_FLOW_NETWORK_DEATHMATCH},
      {RADIO_COLLISIONS_OFF, "Network collisions", 0, {1, 1, 0, 0, 1}, GAME_FLOW_NETWORK_DEATHMATCH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    m.select(LOBBY);
    press_radio(c.radio);
    // Starts at a value no option takes, so a key that was not written cannot pass for the 0 of
    // the last case.
    int value = -1;
    EXPECT_TRUE(get_preferences_int(c.key, &value));
    EXPECT_EQ(value, c.value);
    // From here the globals are Ivan's. The options checked are therefore his copy, which can only
    // have come over the hub.
    m.select(1);
    poll_network_messages();
    const NetworkGameOptions& o = net_game.current_preferences;
    // The reserved option is left out of the comparison; no radio in the table sets it.
    EXPECT_EQ(std::vector<int32_t>({o.infinite_fuel, o.unlimited_weapons, o.collisions, o.game_type}),
              std::vector<int32_t>({c.options.infinite_fuel, c.options.unlimited_weapons, c.options.collisions,
                                    c.options.game_type}));
    EXPECT_EQ(game_flow, c.flow);
    EXPECT_EQ(game_mode, c.flow == GAME_FLOW_NETWORK_DEATHMATCH ? GAME_MODE_DEATHMATCH : GAME_MODE_CAPTURE_THE_FLAG);
  }
  // A replayed press changes nothing and sends nothing.
  m.select(LOBBY);
  // Fuel is infinite by now. If the replay were obeyed, infinite_fuel would go from 1 to 0.
  press_radio(RADIO_FUEL_LIMITED, true);
  EXPECT_EQ(net_game.current_preferences.infinite_fuel, 1);
  m.select(1);
  // Ivan's count is taken before the machines poll, so a broadcast caused by the replay would
  // raise it.
  const int32_t received = net_game.counts.received;
  m.poll_all();
  EXPECT_EQ(net_game.counts.received, received);
  // Ivan pressed start: the lobby's radios no longer take presses.
  network_send_start_game_message();
  m.select(LOBBY);
  poll_network_messages();
  EXPECT_EQ(takes_presses(network_lobby.option_radios[RADIO_FUEL_LIMITED]), 0);
}

TEST_F(Lobby, ExitTellsTheOthersWhoTakeThePlayerAwayAtOnce) {
  DatagramHub hub(4);
  Machines m(hub);
  open_lobby(m, {"Ivan"});
  m.select(1);
  // count_nodes leaves out the machine that asks: with two machines on the channel Ivan sees one.
  ASSERT_EQ(count_nodes(), 1);
  m.select(LOBBY);
  InputEvent exit = press_event();
  notify_network_exit_button(network_lobby.network_exit_button, &exit);
  EXPECT_EQ(network_transport().network, NETWORK_NONE);
  m.select(1);
  // The clock has not moved since the lobby opened, so the purge of silent players cannot be what
  // removes the host. One poll of the exit message has to do it.
  poll_network_messages();
  EXPECT_EQ(count_nodes(), 0);
  EXPECT_EQ(net_game.number_of_players, 0);
}

TEST_F(Lobby, TheNameTakesEightPlainCharactersAndReturnAdoptsItForTheOthers) {
  DatagramHub hub(6);
  Machines m(hub);
  open_lobby(m, {"Ivan"});
  InputEvent on = press_event(1);
  // The placeholder of a player with no name yet is typed over, not added to.
  set_object_text(network_lobby.player_name, NO_PLAYER_NAME);
  // z is 1, which switches name entry on: the field gets the keyboard, and the placeholder is
  // wiped before the first key arrives.
  notify_enter_name_button(network_lobby.enter_name_button, &on);
  EXPECT_EQ(keyboard_object, network_lobby.player_name);
  EXPECT_EQ(text_of(network_lobby.player_name), "");
  struct Step {
    std::vector<int32_t> keys;
    const char* shown;
  };
  // Each step works on the text the one before left. 0xE9 and 0 are dropped, two backspaces (8)
  // turn "Katya" into "Kat", escape (27) empties the field, and of the nine letters typed last the
  // ninth finds no room.
  const Step steps[] = {
      {{'K', 'a', 't', 'y', 'a', 0xE9, 0}, "Katya"},
      {{8, 8}, "Kat"},
      {{27}, ""},
      {{'A', 'l', 'e', 'k', 's', 'a', 'n', 'd', 'r'}, "Aleksand"},
  };
  for (const Step& s : steps) {
    for (int32_t key : s.keys) type_key(key);
    EXPECT_EQ(text_of(network_lobby.player_name), s.shown);
  }
  type_key('!', true);
  // From the player this key would empty the field, as the third step showed, so the text left
  // standing shows that the replay was refused.
  type_key(27, true);
  EXPECT_EQ(text_of(network_lobby.player_name), "Aleksand") << "a replayed key is refused";
  // Return ends the entry: the field gives up the keyboard, the name becomes the machine's network
  // name, and it is written to the preferences.
  type_key(10);
  EXPECT_EQ(keyboard_object, nullptr);
  EXPECT_STREQ(net_game.my_current_zknet_name, "Aleksand");
  char stored[16] = {};
  EXPECT_TRUE(get_preferences_string("Network Name", stored, sizeof stored));
  EXPECT_STREQ(stored, "Aleksand");
  // The others learn it from the lobby's next look for players.
  network_find_players_pass();
  m.select(1);
  poll_network_messages();
  // Ivan keeps the lobby's player under its connection number, 0.
  EXPECT_STREQ(multi_player_list[0].name, "Aleksand");
}

TEST_F(Lobby, TakeoffWaitsForANumberNamesAndAnotherPlayerThenStartsTheDeathmatch) {
  DatagramHub hub(7);
  Machines m(hub);
  // Added by hand and not through open_lobby, since the first two presses need a lobby with no
  // peers, the first of them before any number is given.
  m.add(0x0A000001, "Host", BASE_SOCKET_NUMBER);
  InputEvent go = press_event();
  notify_flight_network_button(nullptr, &go);
  InputEvent takeoff = press_event();
  // Alone, not yet numbered.
  notify_network_takeoff_button(network_lobby.network_takeoff_button, &takeoff);
  EXPECT_EQ(game_threads(), 0);
  // Numbered, alone: no flight and no message, and a later press may try again.
  network_find_players_pass();
  // With nobody there to answer, a pass and a poll are still enough for the machine to take number
  // 0.
  poll_network_messages();
  ASSERT_EQ(my_connection_number, 0);
  notify_network_takeoff_button(network_lobby.network_takeoff_button, &takeoff);
  EXPECT_EQ(game_threads(), 0);
  // The network lobby refuses a lone player without a word, unlike the two-player takeoff, which
  // says "You must have one other player".
  EXPECT_EQ(last_message(), "");
  EXPECT_EQ(network_lobby.already_pressed, 0);

  m.add(0x0A000010, "Ivan", BASE_SOCKET_NUMBER);
  m.discover();
  m.select(LOBBY);
  // While a name is not yet the one its connection carries, nothing starts.
  set_connection_name(1, "Iv");
  notify_network_takeoff_button(network_lobby.network_takeoff_button, &takeoff);
  EXPECT_EQ(game_threads(), 0);
  // The list's name and the connection's name agree again, so the replayed press that follows has
  // only its being a replay to be refused for.
  set_connection_name(1, "Ivan");
  InputEvent remote = remote_event();
  notify_network_takeoff_button(network_lobby.network_takeoff_button, &remote);
  EXPECT_EQ(game_threads(), 0) << "a replayed press";

  // The game type shown on its radios is the game that flies, whatever rank
  // a two-player partner had before.
  press_radio(RADIO_DEATHMATCH);
  remote_user_rank_mode = RANK_LEADER;
  notify_network_takeoff_button(network_lobby.network_takeoff_button, &takeoff);
  // Set back before the checks, because this global belongs to the two-player screens and outlives
  // the test.
  remote_user_rank_mode = 0;
  EXPECT_EQ(game_threads(), 1);
  EXPECT_EQ(std::vector<int32_t>({game_mode, game_flow, get_map(), connection_mode, client_server}),
            std::vector<int32_t>({GAME_MODE_DEATHMATCH, GAME_FLOW_NETWORK_DEATHMATCH, MAP_KOREA,
                                  CONNECTION_NETWORK, 1}));
  EXPECT_EQ(network_lobby.already_pressed, 0);
  m.select(1);
  poll_network_messages();
  EXPECT_NE(multi_player_list[0].status & PLAYER_READY, 0) << "Ivan sees the host ready";
}

TEST_F(Lobby, TheSharedTakeoffChecksRanksAndCountsThenPlansOrFlies) {
  // In the refused cases screen is null and flow, map and choosing are -1, which the loop never
  // reads. The partner's product has a default, so only the last row needs to give it.
  struct Case {
    const char* name;
    int32_t mode, position, remote_rank, peers;
    const char* message;
    UiObject* const* screen;  // pushed, or null
    int32_t flow, map, choosing;
    int32_t partner_product = VREL_PRODUCT_NUMBER;
  };
  const Case cases[] = {
      {"same ranks", GAME_MODE_COOPERATIVE, 0, RANK_LEADER, 1, "Must select different ranks", nullptr, -1, -1, -1},
      {"nobody else", GAME_MODE_COOPERATIVE, 0, RANK_WINGMAN, 0, "You must have one other player", nullptr, -1, -1,
       -1},
      {"a crowded channel", GAME_MODE_PILOT_GUNNER, 1, RANK_LEADER, 2,
       "Game already running. Select another channel", nullptr, -1, -1, -1},
      {"the leader plans", GAME_MODE_COOPERATIVE, 0, RANK_WINGMAN, 1, "", &world_screen, GAME_FLOW_SINGLE_MISSIONS,
       MAP_VURAV, 1},
      {"the gunner watches", GAME_MODE_PILOT_GUNNER, 1, RANK_LEADER, 1, "", &world_screen,
       GAME_FLOW_SINGLE_MISSIONS, MAP_VURAV, 0},
      {"versus the sibling", GAME_MODE_ZARNOK_COOPERATIVE, 1, RANK_LEADER, 1, "", &mission_select_screen,
       GAME_FLOW_VERSUS_ZARNOK, MAP_KOREA, 0},
      {"the sibling's partner leads", GAME_MODE_COOPERATIVE, 0, RANK_WINGMAN, 1, "", &mission_select_screen,
       GAME_FLOW_VERSUS_ZARNOK, MAP_KOREA, 1, ZARNOK_PRODUCT_NUMBER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A hub and machines of its own for each case, so the peers of an earlier one do not count
    // towards the players.
    DatagramHub hub(8);
    Machines m(hub);
    m.add(0x0A000001, "Host");
    for (int32_t k = 0; k < c.peers; ++k) m.add(0x0A000010 + static_cast<uint32_t>(k), numbered_name('P', k));
    m.discover();
    m.select(LOBBY);
    // Emptied so that the line read after the takeoff is this case's own; the cases that go ahead
    // expect none.
    initialise_modem_message_box();
    two_player_setup.player_game_mode = c.mode;
    two_player_setup.position = c.position;
    remote_user_rank_mode = c.remote_rank;
    modem.second_pc_product_number = c.partner_product;
    // Cleared so that the flow checked below is the one this takeoff set and not what the case
    // before left.
    set_game_flow(GAME_FLOW_NONE);
    UiObject* before = top_screen();
    do_multi_player_takeoff();
    EXPECT_EQ(last_message(), c.message);
    EXPECT_EQ(network_lobby.already_pressed, 0);
    EXPECT_EQ(game_threads(), 0);
    // A refused takeoff must leave the screen stack alone, so there is nothing to pop before the
    // next case.
    if (!c.screen) {
      EXPECT_EQ(top_screen(), before);
      continue;
    }
    EXPECT_EQ(top_screen(), *c.screen);
    EXPECT_EQ(std::vector<int32_t>({game_flow, get_map()}), std::vector<int32_t>({c.flow, c.map}));
    // choosing is 1 when this player does the planning. The theatre button then shows and the
    // notes about remote control do not; for a partner who only watches it is the other way round,
    // hence 1 - choosing below.
    EXPECT_EQ(get_object_displayable(world_screen_vurav_button), c.choosing);
    for (UiObject* note : {world_remote_controlled_box, mission_remote_controlled_box, map_objects.map_remote_controlled_box})
      EXPECT_EQ(get_object_displayable(note), 1 - c.choosing) << note->name;
    // The ways out are hidden from the planner and the watcher alike.
    for (UiObject* exit : {world_exit_button, mission_exit_button, map_exit_button, map_debrief_exit_button})
      EXPECT_EQ(get_object_displayable(exit), 0) << exit->name;
    // A takeoff that goes ahead pushes one screen, so one pop brings back the screen the case
    // began with.
    pop_screen();
  }
  remote_user_rank_mode = 0;
  modem.second_pc_product_number = 0;
}

TEST_F(Lobby, AfterADeathmatchTheDebriefClearsTheStatesRefillsTheSlotsAndGivesBackTheChoice) {
  DatagramHub hub(9);
  Machines m(hub);
  open_lobby(m, {"Ivan"});
  // As a wingman's planning and a deathmatch's flight left them.
  set_object_displayable(world_screen_vurav_button, 0);
  set_object_displayable(world_remote_controlled_box, 1);
  set_object_displayable(mission_remote_controlled_box, 1);
  set_object_displayable(mission_exit_button, 0);
  // With the ready and synchronised bits both set the slot reads "Ready.", so readiness is shown
  // ahead of the flight. Once the ready bit is gone, the same slot reads "In Flight".
  multi_player_list[1].status = PLAYER_READY | PLAYER_SYNCHRONISED | PLAYER_CLIENT_STATE;
  update_network_logins();
  ASSERT_EQ(view_of(1).score, "Ready.");
  multi_player_list[1].status = PLAYER_SYNCHRONISED | PLAYER_CLIENT_STATE;
  update_network_logins();
  ASSERT_EQ(view_of(1).score, "In Flight");
  // Ivan is made the server so that the order of the debrief can be seen. Were the number put back
  // to 0 before the refill, the mark would stand in row 0 and not in row 1.
  server_connection_number = 1;
  game_mode = GAME_MODE_DEATHMATCH;
  do_multi_player_debrief();
  // Only the ready and synchronised bits are cleared; the client state bit must survive the
  // debrief.
  EXPECT_EQ(multi_player_list[1].status, PLAYER_CLIENT_STATE);
  EXPECT_EQ(view_of(1).score, "");
  EXPECT_TRUE(view_of(1).server) << "the slots were refilled while the server was still Ivan";
  EXPECT_EQ(server_connection_number, 0);
  // Each of these is the reverse of what was set at the start, so the next game is planned by this
  // player again.
  EXPECT_EQ(get_object_displayable(world_screen_vurav_button), 1);
  EXPECT_EQ(get_object_displayable(world_remote_controlled_box), 0);
  EXPECT_EQ(get_object_displayable(mission_remote_controlled_box), 0);
  EXPECT_EQ(get_object_displayable(mission_exit_button), 1);
}

// The planning screens' own ways out are the player's alone.
TEST_F(Lobby, ThePlanningScreensExitsTakeNoPartnersPress) {
  for (UiObject* const* screen : {&mission_select_screen, &map_screen}) {
    // Each screen is paired with its own exit button, since the two share no handler that the test
    // could count on.
    UiObject* exit = *screen == map_screen ? map_exit_button : mission_exit_button;
    push_screen(*screen);
    InputEvent remote = remote_event();
    notify(exit, &remote);
    EXPECT_EQ(top_screen(), *screen) << exit->name;
    InputEvent own = press_event();
    notify(exit, &own);
    // The own press takes off only the screen just pushed, so the second turn of the loop starts
    // from flight_screen as well.
    EXPECT_EQ(top_screen(), flight_screen) << exit->name;
  }
}

// Which flags a row shows: red, blue.
std::pair<bool, bool> flags_of(int32_t row) {
  const LoginSlot& s = network_lobby.login_slots[row];
  return {get_object_displayable(s.login_slot_red_flag) != 0, get_object_displayable(s.login_slot_blue_flag) != 0};
}

TEST_F(Lobby, TheFlagOfACaptureTheFlagWinShowsInTheWinnersSlotUntilTheLobbyOpensAgain) {
  DatagramHub hub(10);
  Machines m(hub);
  open_lobby(m, {"Ivan", "Joe"});
  ASSERT_EQ(view_of(1).name, "Ivan");
  m.select(1);
  // Ivan's machine announces the win, and the lobby learns of it only when the machines poll, so
  // its debrief has to come after that.
  network_send_capture_the_flag_won();
  m.poll_all();
  m.select(LOBBY);
  // Set by hand because no flight was flown; the flag belongs to this game type.
  game_mode = GAME_MODE_CAPTURE_THE_FLAG;
  do_multi_player_debrief();
  EXPECT_EQ(flags_of(1), std::make_pair(false, true)) << "the winner's own team is blue";
  EXPECT_EQ(flags_of(0), std::make_pair(false, false));
  EXPECT_EQ(flags_of(2), std::make_pair(false, false));
  update_network_logins();
  EXPECT_EQ(flags_of(1), std::make_pair(false, true)) << "a refill keeps it";

  InputEvent go = press_event();
  // The lobby is opened again without having been left. Opening alone must forget the win, so that
  // the refill after it has no flag to put back.
  notify_flight_network_button(nullptr, &go);
  update_network_logins();
  for (int32_t row = 0; row < LOGIN_SLOTS; ++row) EXPECT_EQ(flags_of(row), std::make_pair(false, false)) << row;
}

}  // namespace
}  // namespace vrel::test
