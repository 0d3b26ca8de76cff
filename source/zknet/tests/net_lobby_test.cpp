// Machines of one lobby that are not all in flight at once, over the
// in-process hub: a client that takes off before its server, a player who
// arrives while another flies, and players who leave while others wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "source/menus/game_flow.h"
#include "source/zknet/tests/net_machines.h"

namespace vrel::test {
namespace {

class Lobby : public ::testing::Test {
 protected:
  void SetUp() override {
    set_clock(10000);
    game_loop_active = 0;
    die_flag = DIE_FLYING;
    game_flow = GAME_FLOW_NETWORK_DEATHMATCH;
    two_player_setup.player_game_mode = GAME_MODE_DEATHMATCH;
    user_drone = nullptr;
    model_vp = nullptr;
  }
  void TearDown() override { game_loop_active = 0; }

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
// player lingers in the lobby for a minute, twice the client's own patience.
TEST_F(Lobby, AClientTakingOffFirstWaitsWhileItsServerIsInTheLobby) {
  struct Case {
    bool server_takes_off;
    int32_t client_in_game;
  };
  for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.server_takes_off);
    DatagramHub hub(41);
    Machines m(hub);
    add(m, 2);
    const int32_t client = 1 - server_;
    take_off(m, client);
    int32_t client_done = 0;
    for (int32_t t = 0; t < 12000 && !client_done; t += 50) {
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
    if (c.server_takes_off) {
      take_off(m, server_);
      // The client is already there: the server's first turn finds it.
      EXPECT_EQ(start_step(), 1);
      EXPECT_EQ(server_state.all_synced, 1);
    }
    // Otherwise the server's player leaves the lobby without a word: the
    // client gives up after its eleven syncs and no later.
    int32_t steps = 0;
    for (; steps < 20000 && !client_done; steps += 50) {
      m.select(client);
      client_done = start_step();
      if (c.server_takes_off) {
        m.select(server_);
        poll_network_messages();
      }
      set_clock(clock() + 50);
    }
    m.select(client);
    EXPECT_EQ(client_done, 1);
    EXPECT_EQ(server_state.server_in_game, c.client_in_game);
    EXPECT_EQ(game_loop_active, c.client_in_game);
    if (!c.server_takes_off) {
      EXPECT_LE(steps, 11 * 600 + 50);
    }
  }
}

// A machine whose player list was just reset (after its flight, or new in
// the lobby) names every player again, also one that is flying meanwhile:
// otherwise that row stays "Connecting ...." and its Takeoff is refused.
TEST_F(Lobby, APlayerInFlightStillTellsItsNameToTheLobby) {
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
TEST_F(Lobby, PlayersWhoLeaveAreShownGoneAtOnce) {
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
