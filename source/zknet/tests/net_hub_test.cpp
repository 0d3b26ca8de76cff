// Network games of 2, 4 and 16 machines over the in-process hub: finding
// each other, joining and leaving, the frames of a peer-to-peer game, and a
// client-server deathmatch with its kills, scores and server hand-overs, and
// a lobby whose players come, take off and leave at their own times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "library/maths/random.h"
#include "source/menus/game_flow.h"
#include "source/zknet/tests/net_flood.h"
#include "source/zknet/tests/net_machines.h"

namespace vrel::test {
namespace {

class NetGame : public ::testing::Test {
 protected:
  void SetUp() override {
    set_clock(10000);
    game_loop_active = 0;
    die_flag = DIE_FLYING;
    game_flow = GAME_FLOW_NETWORK_DEATHMATCH;
    user_drone = nullptr;
    model_vp = nullptr;
  }
  void TearDown() override { model_vp = nullptr; }

  // Every machine's connection numbers for every machine agree, and each
  // entry carries the name of the machine at that number.
  // Messages sent under numbers a newcomer has since moved are dropped on
  // the way: `renumbered` allows them.
  static void expect_one_picture(Machines& m, int32_t players, bool renumbered = false) {
    std::vector<int32_t> numbers(static_cast<size_t>(m.size()), -1);
    m.each([&](int32_t k) { numbers[static_cast<size_t>(k)] = my_connection_number; });
    std::set<int32_t> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(distinct.size(), numbers.size());
    m.each([&](int32_t k) {
      SCOPED_TRACE(m.name(k));
      EXPECT_EQ(net_game.number_of_players, players - 1);
      if (!renumbered) {
        EXPECT_EQ(net_game.counts.dropped_total(), 0);
      }
      EXPECT_EQ(net_game.counts.dropped_total(), net_game.counts.dropped[NET_DROP_SENDER]);
      for (int32_t j = 0; j < m.size(); ++j) {
        if (m.gone(j)) continue;
        const PlayerListEntry& e = multi_player_list[numbers[static_cast<size_t>(j)]];
        EXPECT_EQ(e.connection_number, numbers[static_cast<size_t>(j)]);
        EXPECT_EQ(std::string(e.name), m.name(j));
      }
    });
  }
};

TEST_F(NetGame, MachinesFindEachOtherAndNumberEveryPlayerAlike) {
  for (int32_t count : {2, 4, 16}) {
    SCOPED_TRACE(count);
    DatagramHub hub(5);
    Machines m(hub);
    for (int32_t k = 0; k < count; ++k) m.add(host(k), numbered_name('P', k));
    m.discover();
    expect_one_picture(m, count);
  }
}

TEST_F(NetGame, TheFirstFindAlreadyNamesTheSendersHelicopter) {
  DatagramHub hub(6);
  Machines m(hub);
  for (int32_t k = 0; k < 3; ++k) m.add(host(k), numbered_name('P', k));
  // One look for the others, sent before any machine knows its number.
  m.each([](int32_t) { broadcast_find_connections(); });
  m.poll_all();
  m.each([&](int32_t k) {
    SCOPED_TRACE(m.name(k));
    for (int32_t c = 0; c < 3; ++c) {
      if (c == my_connection_number) continue;
      EXPECT_EQ(multi_player_list[c].connection_number, c);
      EXPECT_EQ(multi_player_list[c].helicopter_object, VREL_NET_HELICOPTER) << c;
    }
  });
}

TEST_F(NetGame, ALateComerIsFoundByAllAndTheTableKeepsItsOrder) {
  DatagramHub hub(9);
  Machines m(hub);
  for (int32_t k = 0; k < 3; ++k) m.add(host(k), numbered_name('P', k));
  m.discover();
  // A machine whose address sorts first joins: everyone renumbers alike.
  m.add(0x01000001, "Early");
  m.discover();
  expect_one_picture(m, 4, true);
  m.select(3);
  EXPECT_EQ(my_connection_number, 0);
}

TEST_F(NetGame, PeerToPeerFramesCarryEveryPositionToEveryMachine) {
  for (int32_t count : {2, 4, 16}) {
    SCOPED_TRACE(count);
    DatagramHub hub(11);
    Machines m(hub);
    for (int32_t k = 0; k < count; ++k) m.add(host(k), numbered_name('C', k));
    m.discover();
    m.give_drones();
    game_mode = GAME_MODE_COOPERATIVE;
    connection_mode = CONNECTION_NETWORK;
    game_loop_active = 1;
    std::vector<Viewpoint> at(static_cast<size_t>(count));
    std::vector<int32_t> number(static_cast<size_t>(count));
    for (int32_t frame = 0; frame < 3; ++frame) {
      m.each([&](int32_t k) {
        client_server = 0;
        Viewpoint& v = at[static_cast<size_t>(k)];
        v = Viewpoint{0x01000000 + k * 4096 + frame, 0x02000000, 60000, {}};
        number[static_cast<size_t>(k)] = my_connection_number;
        model_vp = &v;
        random_number_seed = 77;
        general_send_game_sync();
        EXPECT_EQ(random_number_seed, 1u);
      });
      m.each([&](int32_t k) {
        general_wait_sync();
        EXPECT_EQ(net_game.number_synced, 0);  // cleared for the next frame
        for (int32_t j = 0; j < count; ++j) {
          if (j == k) continue;
          const PlayerListEntry& e = multi_player_list[number[static_cast<size_t>(j)]];
          EXPECT_EQ(e.x, at[static_cast<size_t>(j)].x) << k << " hears " << j;
          EXPECT_EQ(e.z, 60000 - POSITION_Z_OFFSET);
        }
        EXPECT_EQ(net_game.counts.dropped_total(), 0);
      });
    }
    // A player who leaves the network mid-flight is taken out everywhere.
    m.select(0);
    const int32_t leaver = my_connection_number;
    notify_users_that_left_network();
    m.stop(0);
    m.poll_all();
    m.each([&](int32_t) {
      EXPECT_EQ(multi_player_list[leaver].connection_number, PLAYER_SLOT_DEPARTED);
      ASSERT_NE(multi_player_list[leaver].drone, nullptr);
      EXPECT_EQ(multi_player_list[leaver].drone->killed, 1);
    });
    game_loop_active = 0;
  }
}

class Deathmatch : public NetGame {
 protected:
  // Discovery, the set-up, then the client-server start; the machines' own
  // positions come from `at`.
  void start(Machines& m, int32_t count) {
    model_vp = nullptr;
    for (int32_t k = 0; k < count; ++k) m.add(host(k), numbered_name('D', k));
    at.assign(static_cast<size_t>(count), Viewpoint{});
    number = start_deathmatch(m);
    ASSERT_EQ(game_loop_active, 1);
  }
  // One frame, each machine's helicopter a little further on.
  void frame(Machines& m, int32_t f) {
    fly_client_server_frame(m, [&](int32_t k) {
      Viewpoint& v = at[static_cast<size_t>(k)];
      v = Viewpoint{0x00400000 + k * 8192 + f * 16, 0x00800000, 64000, {}};
      v.matrix.m[1][1] = 0x7FFFFFFF;
      model_vp = &v;
    });
  }
  int32_t server_machine(Machines& m) {
    int32_t server = -1;
    m.each([&](int32_t k) {
      if (is_this_machine_server()) server = k;
    });
    return server;
  }
  std::vector<Viewpoint> at;
  std::vector<int32_t> number;
};

TEST_F(Deathmatch, KillsReachEveryKillListAndTheScoresAgree) {
  for (int32_t count : {2, 4, 16}) {
    SCOPED_TRACE(count);
    DatagramHub hub(13);
    Machines m(hub);
    start(m, count);
    for (int32_t f = 0; f < count; ++f) {
      const int32_t killer = f;
      m.select(killer);
      for (int32_t i = 0; i < 3; ++i) add_to_kills_list(5, 100 + 3 * f + i, 1);
      add_to_gobs_list(0x00400000, 0x00400000 + f, 2);
      frame(m, f);
      m.each([&](int32_t k) {
        if (k == killer) {
          EXPECT_EQ(kill_lists.num_kills_this_frame, 0);  // sent and emptied
          return;
        }
        ASSERT_EQ(kill_lists.num_their_kills, 3) << k;
        EXPECT_EQ(kill_lists.their_kills_this_frame[2].drone_number, 100 + 3 * f + 2);
        EXPECT_EQ(kill_lists.their_kills_this_frame[0].task_number, 5);
        ASSERT_EQ(kill_lists.num_their_gobs, 1);
        EXPECT_EQ(kill_lists.their_gobs_this_frame[0].y, 0x00400000 + f);
        kill_lists.num_their_kills = kill_lists.num_their_gobs = 0;
      });
    }
    // The clients' reports reach the server; the server's data every client.
    const int32_t server = server_machine(m);
    ASSERT_GE(server, 0);
    m.each([&](int32_t k) {
      for (int32_t j = 0; j < count; ++j) {
        if (j == k) continue;
        const PlayerListEntry& e = multi_player_list[number[static_cast<size_t>(j)]];
        // The server's data loses the low 4 bits; a client's report does not.
        EXPECT_EQ(e.x >> 4, at[static_cast<size_t>(j)].x >> 4) << k << " sees " << j;
      }
    });
    // Each machine but the server's claims a kill of the next one.
    m.each([&](int32_t k) {
      if (k != server) network_send_kill_user(number[static_cast<size_t>((k + 1) % count)]);
    });
    m.poll_all();
    m.each([&](int32_t k) {
      SCOPED_TRACE(k);
      for (int32_t j = 0; j < count; ++j)
        EXPECT_EQ(multi_player_kill_record[number[static_cast<size_t>(j)]], j == server ? 0 : 1);
      EXPECT_EQ(net_game.counts.dropped_total(), 0);
    });
    game_loop_active = 0;
  }
}

TEST_F(Deathmatch, WhenTheServerLeavesTheNextConnectionServesAndTheGameGoesOn) {
  for (int32_t count : {2, 4, 16}) {
    SCOPED_TRACE(count);
    DatagramHub hub(17);
    Machines m(hub);
    start(m, count);
    frame(m, 0);
    const int32_t old_server = server_machine(m);
    m.select(old_server);
    send_server_left_game();
    m.stop(old_server);
    m.poll_all(1);
    std::set<int32_t> servers;
    m.each([&](int32_t) { servers.insert(server_connection_number); });
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(*servers.begin(), 1);  // the next number after the old server's 0
    for (int32_t f = 1; f < 4; ++f) frame(m, f);
    const int32_t new_server = server_machine(m);
    ASSERT_GE(new_server, 0);
    m.each([&](int32_t k) {
      EXPECT_EQ(net_game.counts.dropped_total(), 0);
      if (k == new_server) return;
      // The new server's data: its own position as it flies.
      EXPECT_EQ(multi_player_list[1].x >> 4, at[static_cast<size_t>(new_server)].x >> 4);
    });
    EXPECT_EQ(game_loop_active, 1);
    game_loop_active = 0;
  }
}

TEST_F(Deathmatch, WhenTheServerFallsSilentTheClientsWaitThenAllChooseTheSameNext) {
  for (int32_t count : {2, 4, 16}) {
    SCOPED_TRACE(count);
    DatagramHub hub(19);
    Machines m(hub);
    start(m, count);
    frame(m, 0);
    const int32_t old_server = server_machine(m);
    m.stop(old_server);
    const int32_t before = clock();
    frame(m, 1);
    EXPECT_GE(steps_between(before, clock()), 2000);  // the clients waited it out
    std::set<int32_t> servers;
    m.each([&](int32_t) {
      servers.insert(server_connection_number);
      EXPECT_EQ(server_state.failovers, 1);
    });
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(*servers.begin(), 1);
    const int32_t waited = clock();
    for (int32_t f = 2; f < 5; ++f) frame(m, f);
    EXPECT_LT(steps_between(waited, clock()), 100);  // no more waiting
    m.each([&](int32_t) { EXPECT_EQ(net_game.counts.dropped_total(), 0); });
    game_loop_active = 0;
  }
}

TEST_F(Deathmatch, AClientThatHearsNoServerEndsItsFlightAfterItsEleventhSync) {
  DatagramHub hub(23);
  Machines m(hub);
  m.add(host(0), "Alone");
  m.add(host(1), "Other");
  m.discover();
  game_loop_active = 1;
  two_player_setup.player_game_mode = GAME_MODE_DEATHMATCH;
  int32_t client = -1;
  m.each([&](int32_t k) {
    general_initialise_connection();
    if (!is_this_machine_server()) client = k;
  });
  m.select(client);
  begin_client_init_sync();
  int32_t steps = 0;
  while (!client_init_sync_step() && steps < 10000) {
    set_clock(clock() + 10);
    ++steps;
  }
  EXPECT_EQ(game_loop_active, 0);
  EXPECT_EQ(server_state.countdown, -1);  // ten sends counted down, then the eleventh
}

}  // namespace
}  // namespace vrel::test

namespace vrel::test {
namespace {

// 1000 hostile datagrams a second (50 a frame at 20 frames a second) at one
// machine of a flying game: strangers, forged senders, real peers' headers
// over random bytes; the game flies on and every frame's positions arrive.
TEST_F(NetGame, AFloodOfRandomDatagramsLeavesTheGameFlying) {
  constexpr int32_t COUNT = 4, FRAMES = 40, FLOOD_PER_FRAME = 50;
  DatagramHub hub(29);
  Machines m(hub);
  for (int32_t k = 0; k < COUNT; ++k) m.add(host(k), numbered_name('F', k));
  m.discover();
  m.give_drones();
  game_mode = GAME_MODE_COOPERATIVE;
  connection_mode = CONNECTION_NETWORK;
  game_loop_active = 1;
  std::vector<Viewpoint> at(COUNT);
  std::vector<int32_t> number(COUNT);
  std::vector<DatagramEndpoint> peers;
  m.each([&](int32_t k) {
    number[static_cast<size_t>(k)] = my_connection_number;
    peers.push_back(network_transport().carrier->own_endpoint());
    set_sort_connections(0);  // as the flight's start does
  });
  const DatagramEndpoint target = peers[0];
  uint32_t seed = 12345;
  const auto draw = [&seed] { return static_cast<uint32_t>(get_random_number(seed)); };
  int32_t flooded = 0;
  for (int32_t frame = 0; frame < FRAMES; ++frame) {
    for (int32_t i = 0; i < FLOOD_PER_FRAME; ++i, ++flooded) {
      // A player's own endpoint (1 to 3) or a stranger's (0).
      const int32_t peer = draw() % 2 ? 1 + static_cast<int32_t>(draw() % (COUNT - 1)) : 0;
      const DatagramEndpoint from =
          peer ? peers[static_cast<size_t>(peer)] : DatagramEndpoint{0x0B000000u + draw() % 64, 4000};
      // Nobody else can send from a player's own port: from there only
      // under a forged number.
      const std::vector<uint8_t> datagram = test_support::make_flood_datagram(
          draw, Nodes::SOCKET, ipx_address_of(from), [&](int32_t sender) {
            return peer && sender == number[static_cast<size_t>(peer)] ? 16 : sender;
          });
      hub.inject(target, from, datagram.data(), static_cast<int32_t>(datagram.size()));
    }
    m.each([&](int32_t k) {
      client_server = 0;
      at[static_cast<size_t>(k)] = Viewpoint{0x01000000 + k * 4096 + frame, 0x02000000, 60000, {}};
      model_vp = &at[static_cast<size_t>(k)];
      general_send_game_sync();
    });
    m.each([&](int32_t k) {
      general_wait_sync();
      for (int32_t j = 0; j < COUNT; ++j) {
        if (j == k) continue;
        EXPECT_EQ(multi_player_list[number[static_cast<size_t>(j)]].x, at[static_cast<size_t>(j)].x)
            << k << " hears " << j << " in frame " << frame;
      }
    });
    ASSERT_EQ(game_loop_active, 1) << "frame " << frame;
    set_clock(clock() + 10);
  }
  m.select(0);
  EXPECT_GT(net_game.counts.dropped_total(), flooded / 4);
  EXPECT_EQ(net_game.number_of_players, COUNT - 1);
  game_loop_active = 0;
}

}  // namespace
}  // namespace vrel::test

namespace vrel::test {
namespace {

// Machines of one lobby that are not all in flight at once: a client that
// takes off before its server, a player who arrives while another flies,
// players who leave while others wait.
class LobbyPlayers : public NetGame {
 protected:
  void SetUp() override {
    NetGame::SetUp();
    two_player_setup.player_game_mode = GAME_MODE_DEATHMATCH;
  }
  void TearDown() override {
    game_loop_active = 0;
    NetGame::TearDown();
  }

  // Each machine flies (1) or stays in the lobby (0) on its own.
  void add(Machines& m, int32_t count) {
    for (int32_t k = 0; k < count; ++k) m.add(host(k), numbered_name('L', k));
    flying_.assign(static_cast<size_t>(count), 0);
    m.set_world_exchange([this](int32_t k) { std::swap(game_loop_active, flying_[static_cast<size_t>(k)]); });
    m.discover();
    m.each([&](int32_t k) {
      if (my_connection_number == 0) server_ = k;
      number_.push_back(my_connection_number);
    });
  }
  void take_off(Machines& m, int32_t k) {
    m.select(k);
    game_loop_active = 1;
    general_initialise_connection();
    if (is_this_machine_server()) begin_server_init_sync();
    else begin_client_init_sync();
  }
  // One turn of a machine's start wait; 1 once it is over.
  static int32_t start_step() { return is_this_machine_server() ? server_init_sync_step() : client_init_sync_step(); }
  int32_t number(int32_t k) const { return number_[static_cast<size_t>(k)]; }
  int32_t machine_numbered(int32_t c) const {
    return static_cast<int32_t>(std::find(number_.begin(), number_.end(), c) - number_.begin());
  }
  // The lobby's Takeoff waits while any player's name is still being exchanged.
  static bool names_agree() {
    for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
      const PlayerListEntry& e = multi_player_list[c];
      if (!is_connection_valid(c) && e.connection_number < 0) continue;
      if (std::strcmp(get_connection_name(c), e.name) != 0) return false;
    }
    return true;
  }

  int32_t server_ = -1;
  std::vector<int32_t> number_;
  std::vector<int32_t> flying_;
};

// The client takes off and sends its start sync every 3 s while the server's
// player lingers in the lobby for a minute, twice the client's own patience;
// then the server takes off, falls silent, or stays in the lobby for good.
TEST_F(LobbyPlayers, AClientTakingOffFirstWaitsWhileItsServerIsInTheLobby) {
  enum Then { TAKES_OFF, FALLS_SILENT, STAYS };
  struct Case {
    Then then;
    int32_t client_in_game;
    int32_t most_ticks;  // of the client's whole wait
  };
  const Case cases[] = {
      {TAKES_OFF, 1, 12000 + 600},
      {FALLS_SILENT, 0, 12000 + 11 * 600 + 50},  // eleven syncs unanswered
      {STAYS, 0, 51 * 600 + 50},                 // two minutes' syncs, then eleven
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.then);
    DatagramHub hub(41);
    Machines m(hub);
    add(m, 2);
    const int32_t client = 1 - server_;
    take_off(m, client);
    int32_t client_done = 0, ticks = 0;
    for (; ticks < 12000 && !client_done; ticks += 50) {
      m.select(client);
      client_done = start_step();
      m.select(server_);
      poll_network_messages();
      set_clock(clock() + 50);
    }
    EXPECT_EQ(client_done, 0);
    m.select(server_);
    // Its lobby shows the client in flight.
    EXPECT_TRUE(multi_player_list[number(client)].status & PLAYER_SYNCHRONISED);
    if (c.then == TAKES_OFF) {
      take_off(m, server_);
      // The client is already there: the server's first turn finds it.
      EXPECT_EQ(start_step(), 1);
      EXPECT_EQ(server_state.all_synced, 1);
    }
    for (; ticks < 60000 && !client_done; ticks += 50) {
      m.select(client);
      client_done = start_step();
      if (c.then != FALLS_SILENT) {
        m.select(server_);
        poll_network_messages();
      }
      set_clock(clock() + 50);
    }
    m.select(client);
    EXPECT_EQ(client_done, 1);
    EXPECT_EQ(server_state.server_in_game, c.client_in_game);
    EXPECT_EQ(game_loop_active, c.client_in_game);
    EXPECT_LE(ticks, c.most_ticks);
  }
}

// A machine whose player list was just reset (after its flight, or new in
// the lobby) names every player again, also one that is flying meanwhile:
// otherwise that row stays "Connecting ...." and its Takeoff is refused.
TEST_F(LobbyPlayers, APlayerInFlightStillTellsItsNameToTheLobby) {
  DatagramHub hub(43);
  Machines m(hub);
  add(m, 3);
  take_off(m, 0);
  m.select(1);
  initialise_multi_player_data();
  EXPECT_FALSE(names_agree());
  for (int32_t round = 0; round < 2; ++round) {
    m.select(1);
    broadcast_find_connections();
    m.poll_all();
  }
  m.select(1);
  EXPECT_TRUE(names_agree());
  EXPECT_EQ(std::string(multi_player_list[number(0)].name), m.name(0));
  EXPECT_EQ(net_game.counts.dropped_total(), 0);
  // The flying machine's own list is untouched by it.
  m.select(0);
  EXPECT_EQ(net_game.counts.dropped_total(), 0);
  EXPECT_EQ(std::string(multi_player_list[number(1)].name), m.name(1));
}

// Who leaves is shown gone at once: a client whose flight ended is no longer
// in flight nor counted by its server to come, and a player who left the
// network has no row any more.
TEST_F(LobbyPlayers, PlayersWhoLeaveAreShownGoneAtOnce) {
  DatagramHub hub(47);
  Machines m(hub);
  add(m, 3);
  // The one who leaves the network holds the last number, so that the
  // others keep theirs when its row goes.
  const int32_t client = machine_numbered(1), other = machine_numbered(2);
  take_off(m, client);
  for (int32_t t = 0; t < 1000; t += 50) {
    m.select(client);
    start_step();
    m.select(server_);
    poll_network_messages();
    set_clock(clock() + 50);
  }
  m.select(server_);
  ASSERT_TRUE(multi_player_list[number(client)].status & PLAYER_SYNCHRONISED);
  m.select(client);
  send_client_left_game();
  game_loop_active = 0;
  m.select(other);
  notify_users_that_left_network();
  m.stop(other);
  m.select(server_);
  poll_network_messages();
  EXPECT_FALSE(multi_player_list[number(client)].status & PLAYER_SYNCHRONISED);
  EXPECT_TRUE(is_connection_valid(number(client)));
  EXPECT_EQ(count_nodes(), 1);
  EXPECT_EQ(net_game.number_of_players, 1);
  EXPECT_EQ(net_game.counts.dropped_total(), 0);
}

}  // namespace
}  // namespace vrel::test
