// The game set-up a link or the network makes of the chosen options, and
// which set-up selections go to the partner.
#include <gtest/gtest.h>

#include <vector>

#include "library/config/preferences.h"
#include "library/os/byte_pair.h"
#include "library/os/timer.h"
#include "library/system/input.h"
#include "library/system/secure_link.h"
#include "library/system/serial_comms.h"
#include "library/system/threads.h"
#include "source/game_thread.h"
#include "source/menus/game_flow.h"
#include "source/menus/modem_control.h"
#include "source/menus/pilot_log.h"
#include "source/models/arcade_model.h"
#include "source/models/flight_model.h"
#include "source/time_of_day.h"
#include "source/weapons/damage.h"
#include "source/weapons/player_weapons.h"
#include "source/zknet/serial_link.h"
#include "source/zknet/tests/net_machines.h"

namespace vrel::test {
namespace {

TEST(NetSetup, TheLinkAndTheChosenOptionsMakeTheGame) {
  struct Expected {
    int32_t game, connection, control, rank, forces, no_crash, weapons, fuel, immortal, model, client_server,
        messages;
  };
  struct Case {
    const char* name;
    int32_t serial, network, mode, position, cheat, flow, quick;
    NetworkGameOptions options;
    Expected out;
  };
  constexpr int32_t KEEP = -99;
  const Case cases[] = {
      {"single player", 0, 0, 4, 0, 0, GAME_FLOW_SINGLE_MISSIONS, 0, {}, {0, 0, 2, 1, 4, 0, 0, KEEP, 0, 0, KEEP, KEEP}},
      {"cheat level 5", 0, 0, 0, 0, 5, GAME_FLOW_SINGLE_MISSIONS, 0, {}, {0, 0, 2, 1, 4, 0, 1, KEEP, 1, 1, KEEP, KEEP}},
      {"cheat level 4", 0, 0, 0, 0, 4, GAME_FLOW_SINGLE_MISSIONS, 0, {}, {0, 0, 2, 1, 4, 0, 1, KEEP, 0, 1, KEEP, KEEP}},
      {"cheat level 7 clears them", 0, 0, 0, 0, 7, GAME_FLOW_SINGLE_MISSIONS, 0, {}, {0, 0, 2, 1, 4, 0, 0, KEEP, 0, 0, KEEP, KEEP}},
      {"the arcade quick start", 0, 0, 0, 0, 0, GAME_FLOW_QUICK_START, QUICK_START_ARCADE, {},
       {0, 0, 2, 1, 4, 0, 1, 1, 0, 0, KEEP, KEEP}},
      {"the invincible quick start", 0, 0, 0, 0, 0, GAME_FLOW_QUICK_START, QUICK_START_INVULNERABLE, {},
       {0, 0, 2, 1, 4, 0, 1, 1, 1, 0, KEEP, KEEP}},
      {"a cable combat game, player 2", 1, 0, 1, 1, 5, 0, 0, {}, {1, 1, 2, 2, 9, 1, 0, KEEP, 0, 0, 0, 100}},
      {"a cable pilot's seat", 1, 0, 3, 0, 0, 0, 0, {}, {3, 1, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0}},
      {"a network gunner's seat", 0, 1, 3, 1, 0, 0, 0, {}, {3, 3, 1, 2, 2, 0, 0, 0, 0, 0, 0, 1}},
      {"a network co-operative game", 0, 1, 2, 1, 0, 0, 0, {}, {2, 3, 2, 2, 9, 0, 0, 0, 0, 0, 0, 2}},
      {"a network co-operative game with the sibling", 0, 1, 6, 0, 0, 0, 0, {}, {6, 3, 2, 1, 9, 0, 0, 0, 0, 0, 0, 100}},
      {"a network combat game stays client-server", 0, 1, 1, 0, 0, 0, 0, {}, {1, 3, 2, 1, 9, 1, 0, KEEP, 0, 0, 1, 100}},
      {"a deathmatch with its options", 0, 1, 4, 1, 3, 0, 0, {1, 1, 0, 1, 1}, {4, 3, 2, 1, 9, 0, 1, 1, 0, 0, 1, 100}},
      {"capture the flag without collisions", 0, 1, 5, 0, 0, 0, 0, {0, 0, 0, 0, 0}, {5, 3, 2, 1, 9, 1, 0, 0, 0, 0, 1, 100}},
  };
  set_preferences_int("Forces Type", 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serial_link_connected = static_cast<uint8_t>(c.serial);
    network_active = c.network;
    two_player_setup.player_game_mode = c.mode;
    two_player_setup.position = c.position;
    two_player_setup.difficulty = 0;
    global_debug_cheat_flag = c.cheat;
    game_flow = c.flow;
    quick_start_flags_required = c.quick;
    net_game.current_preferences = c.options;
    infinite_fuel = KEEP;
    client_server = KEEP;
    two_player_message_type = KEEP;
    invulnerable = infinite_weapons = model_cheats_enabled = 1;
    general_initialise_connection();
    const Expected got{game_mode, connection_mode, control_mode, rank_mode, forces_type, no_crashes,
                       infinite_weapons, infinite_fuel, invulnerable, model_cheats_enabled, client_server,
                       two_player_message_type};
    const Expected& e = c.out;
    EXPECT_EQ(got.game, e.game);
    EXPECT_EQ(got.connection, e.connection);
    EXPECT_EQ(got.control, e.control);
    EXPECT_EQ(got.rank, e.rank);
    EXPECT_EQ(got.forces, e.forces);
    EXPECT_EQ(got.no_crash, e.no_crash);
    EXPECT_EQ(got.weapons, e.weapons);
    EXPECT_EQ(got.fuel, e.fuel);
    EXPECT_EQ(got.immortal, e.immortal);
    EXPECT_EQ(got.model, e.model);
    EXPECT_EQ(got.client_server, e.client_server);
    EXPECT_EQ(got.messages, e.messages);
    if (c.mode == GAME_MODE_DEATHMATCH || c.mode == GAME_MODE_CAPTURE_THE_FLAG) {
      EXPECT_EQ(mission_time_of_day, 8640000);
      EXPECT_EQ(wind_strength, 0);
    }
  }
  serial_link_connected = 0;
  network_active = 0;
  global_debug_cheat_flag = 0;
  quick_start_flags_required = 0;
}

TEST(NetSetup, SelectionsGoToThePartnerOnceUnlessTheyMayRepeat) {
  DatagramHub hub(31);
  Machines m(hub);
  m.add(0x0A000001, "Lead");
  m.add(0x0A000002, "Wing");
  m.discover();
  // Both machines share the flight's globals: the partner replays as the
  // wingman, who sends nothing back.
  two_player_setup.player_game_mode = GAME_MODE_COOPERATIVE;
  two_player_setup.position = 1;
  connection_mode = CONNECTION_NETWORK;
  game_mode = GAME_MODE_COOPERATIVE;
  rank_mode = RANK_LEADER;
  game_loop_active = 0;
  link_state = LinkState{};
  struct Press {
    int32_t code, x, y;
    bool sent;
  };
  const Press presses[] = {
      {13, 0, 5, true},   {13, 0, 5, false},  // a repeat is not sent
      {1, 0, 5, true},    {1, 0, 5, true},    // the game mode repeats freely
      {12, 0, 5, true},   {12, 0, 5, true},   {17, 3, 5, true},
      {17, 3, 5, false},  // the same mission line
      {17, 4, 5, true},   {18, 0, -1, false},  // a replay is never sent back
      {18, 0, 9, true},
  };
  int32_t heard = 0;
  for (const Press& p : presses) {
    SCOPED_TRACE(testing::Message() << "code " << p.code << " x " << p.x << " y " << p.y);
    m.select(0);
    const InputEvent event{EVENT_ACTION, 0, p.x, p.y, 0};
    general_send_menu_selection(p.code, &event);
    m.select(1);
    const int32_t before = net_game.counts.received;
    poll_network_messages();
    EXPECT_EQ(net_game.counts.received - before, p.sent ? 1 : 0);
    heard += net_game.counts.received - before;
  }
  EXPECT_EQ(heard, 8);
  // On a cable the options go with the hand-shake instead.
  m.select(0);
  connection_mode = CONNECTION_SERIAL;
  link_state = LinkState{};
  const InputEvent weather{EVENT_ACTION, 0, 0, 0, 0};
  general_send_menu_selection(3, &weather);
  EXPECT_EQ(link_state.last_pressed_button, 0);
  general_send_menu_selection(13, &weather);
  EXPECT_EQ(link_state.last_pressed_button, 13);
  connection_mode = CONNECTION_NONE;
}

// The program's port joined in memory to a partner's end, on the virtual
// clock; everything the link touched is put back when it goes.
struct CableLeader {
  BytePortPair pair;
  SerialComms partner_comms{};
  SecureLink partner{};
  CableLeader() {
    set_timer_virtual(true);
    pair = open_byte_port_pair();
    attach_serial_comms(serial_comms, pair.a, SERIAL_DIRECT);
    attach_serial_comms(partner_comms, pair.b, SERIAL_DIRECT);
    secure.comms = &serial_comms;
    reset_secure();
    partner.comms = &partner_comms;
    reset_secure(partner);
  }
  ~CableLeader() {
    set_network_wait_hook(nullptr);
    deinitialise_serial_comms();
    deinitialise_serial_comms(partner_comms);
    serial_link_connected = 0;
    connection_mode = CONNECTION_NONE;
    modem = ModemState{};
    set_timer_virtual(false);
  }
};

// A cooperative leader's side of the hand-shake, about to send.
void lead_the_hand_shake() {
  modem = ModemState{};
  serial_link_connected = 1;
  connection_mode = CONNECTION_SERIAL;
  game_mode = GAME_MODE_COOPERATIVE;
  rank_mode = RANK_LEADER;
  link_state = LinkState{};
  start_modem_job(MODEM_JOB_HANDSHAKE);
  modem.handshake_step = HANDSHAKE_LEADER_SEND;
}

TEST(NetSetup, OnACableTheLeadersSelectionsCrossAsTheHandShakesMenuBytes) {
  // The program's port joined in memory to the partner's end; the partner
  // acknowledges each byte whenever the leader waits for it, and the
  // leader's side of the hand-shake turns as the selection waits.
  CableLeader cable;
  auto& [pair, partner_comms, partner] = cable;
  int32_t acknowledgements = 0;
  set_byte_pair_idle(pair.a, [&] {
    advance_virtual_ticks(1);
    if (modem.handshake_step != HANDSHAKE_LEADER_SEND && acknowledgements < 3) {
      const uint8_t acknowledge = 1;
      tx_secure(partner, &acknowledge, 1);
      ++acknowledgements;
    }
  });
  set_byte_pair_idle(pair.b, [] { advance_virtual_ticks(1); });
  set_network_wait_hook(run_modem_message_step);
  lead_the_hand_shake();

  // The world's map, the mission list's fourth line, the take-off; a
  // replayed press is not sent back.
  struct Press {
    int32_t code, x, y;
  };
  for (const Press& p : {Press{13, 0, 5}, Press{17, 3, 5}, Press{16, 3, -1}, Press{18, 0, 5}}) {
    const InputEvent event{EVENT_ACTION, 0, p.x, p.y, 0};
    general_send_menu_selection(p.code, &event);
    EXPECT_EQ(get_menu_byte(), MENU_BYTE_NONE) << p.code;  // taken before the selection returns
  }
  // The take-off waits until the partner is ready for the flight's packets.
  EXPECT_EQ(ready_for_sync_packet(), 1);
  EXPECT_EQ(modem.modem_message_type, MODEM_JOB_NONE);
  std::vector<int32_t> crossed;
  for (int32_t i = 0; i < 3; ++i) {
    uint8_t byte = 0;
    ASSERT_EQ(rx_secure(partner, &byte, 1, 0), RX_SECURE_RECEIVED);
    crossed.push_back(byte);
  }
  EXPECT_EQ(crossed, (std::vector<int32_t>{MENU_BYTE_VURAV, MENU_BYTE_FIRST_LINE + 3, MENU_BYTE_TAKE_OFF}));

  // The wingman's own selections are not the link's to send.
  rank_mode = RANK_WINGMAN;
  const InputEvent commit{EVENT_ACTION, 0, 3, 5, 0};
  general_send_menu_selection(16, &commit);
  EXPECT_EQ(get_menu_byte(), MENU_BYTE_NONE);

}

TEST(NetSetup, ASelectionMadeWhileTheHandShakeWaitsForThePartnerWaitsUntilItsByteHasGone) {
  // As in the program: the hand-shake on its own cooperative thread, the
  // menus on this one. The partner acknowledges each byte a few ticks after
  // it came, so that every turn of the leader's side waits in its receive
  // and lets the menus run meanwhile.
  CableLeader cable;
  auto& [pair, partner_comms, partner] = cable;
  constexpr int32_t FRAME_OF_ONE_BYTE = 6;
  constexpr int32_t ACKNOWLEDGE_TICKS = 3;
  std::vector<int32_t> crossed;
  int32_t owed = 0, since = 0;
  set_byte_pair_idle(pair.a, [&] {
    advance_virtual_ticks(1);
    if (byte_pair_waiting(pair.b) >= FRAME_OF_ONE_BYTE) {
      uint8_t byte = 0;
      ASSERT_EQ(rx_secure(partner, &byte, 1, RX_HOLD), RX_SECURE_RECEIVED);
      if (byte != MENU_BYTE_NONE) crossed.push_back(byte);
      ++owed;
      since = 0;
    }
    if (owed > 0 && ++since >= ACKNOWLEDGE_TICKS) {
      const uint8_t acknowledge = 1;
      tx_secure(partner, &acknowledge, 1);
      --owed;
    }
  });
  set_byte_pair_idle(pair.b, [] { advance_virtual_ticks(1); });
  set_network_wait_hook([] { advance_virtual_ticks(1); });
  create_system_thread();
  lead_the_hand_shake();
  ASSERT_NE(modem.message_thread, 0u);

  // The mission list's second line, Commit and the take-off, each made while
  // the hand-shake's thread waits for the acknowledge of its last byte.
  struct Press {
    int32_t code, x;
  };
  for (const Press& p : {Press{17, 1}, Press{16, 1}, Press{18, 0}}) {
    for (int32_t i = 0; i < 1000 && !(modem.sequencer_turn && modem.handshake_step == HANDSHAKE_LEADER_ACKNOWLEDGE);
         ++i) {
      advance_virtual_ticks(1);
      yield();
    }
    ASSERT_EQ(modem.handshake_step, HANDSHAKE_LEADER_ACKNOWLEDGE) << p.code;
    const InputEvent event{EVENT_ACTION, 0, p.x, 5, 0};
    general_send_menu_selection(p.code, &event);
    EXPECT_EQ(get_menu_byte(), MENU_BYTE_NONE) << p.code << " returned before its byte went";
  }
  EXPECT_EQ(ready_for_sync_packet(), 1) << "the take-off went before the partner was ready";
  EXPECT_EQ(modem.modem_message_type, MODEM_JOB_NONE);
  EXPECT_EQ(crossed, (std::vector<int32_t>{MENU_BYTE_FIRST_LINE + 1, MENU_BYTE_COMMIT, MENU_BYTE_TAKE_OFF}));

  close_cooperative_threads();
}

}  // namespace
}  // namespace vrel::test
