// Several machines of a network game in one process: each a transport on a
// node of the in-process hub with its own message layer, selected in turn.
// The flight's own globals (game mode, the flight's loop) are shared: every
// machine flies the same kind of game at the same time.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "library/network/tests/network_nodes.h"
#include "library/system/clock.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/player_drone.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"
#include "source/zknet/kill_lists.h"
#include "source/zknet/links.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/net_server.h"
#include "source/zknet/two_player_packets.h"

namespace vrel::test {

// "P0", "P1" ...: a player's name by its number (built without the string
// concatenation that the optimiser's overlap check misreads).
inline std::string numbered_name(char prefix, int32_t k) {
  std::string name(1, prefix);
  name += std::to_string(k);
  return name;
}

class Machines {
 public:
  explicit Machines(DatagramHub& hub) : hub_(hub) {
    set_network_wait_hook([] { set_clock(clock() + 10); });
  }
  ~Machines() {
    deselect();
    for (NetGameMachine* m : machines_) destroy_net_game_machine(m);
    set_network_wait_hook(nullptr);
    network_active = 0;
    game_loop_active = 0;
    clear_multi_player_list();
  }

  // A machine on a hub node, its network on, its name given, its number not
  // yet known.
  int32_t add(uint32_t address, const std::string& name, int32_t socket = Nodes::SOCKET) {
    deselect();
    const int32_t k = nodes_.add(hub_, address, socket);
    register_network_receive(zknet_receive);
    machines_.push_back(make_net_game_machine());
    drones_.push_back(std::make_unique<Drone[]>(MAX_CONNECTIONS));
    names_.push_back(name);
    select(k);
    network_active = 1;
    my_connection_number = -1;
    std::snprintf(net_game.my_current_zknet_name, sizeof net_game.my_current_zknet_name, "%s", name.c_str());
    initialise_multi_player_data();
    return k;
  }
  int32_t size() const { return static_cast<int32_t>(machines_.size()); }

  void select(int32_t k) {
    if (k == current_) return;
    deselect();
    nodes_.select(k);
    exchange_net_game_state(machines_[static_cast<size_t>(k)]);
    if (exchange_world_) exchange_world_(k);
    current_ = k;
  }
  void deselect() {
    if (current_ < 0) return;
    exchange_net_game_state(machines_[static_cast<size_t>(current_)]);
    if (exchange_world_) exchange_world_(current_);
    current_ = -1;
  }
  // What a test keeps of each machine's own world (its helicopter, what it
  // saw destroyed), swapped in and out with the machine: called with the
  // machine's number as it is selected and again as it is left.
  void set_world_exchange(std::function<void(int32_t)> exchange) {
    deselect();
    exchange_world_ = std::move(exchange);
  }
  bool gone(int32_t k) const { return std::find(gone_.begin(), gone_.end(), k) != gone_.end(); }
  // A machine that stops (its transport stays, it is no longer run).
  void stop(int32_t k) { gone_.push_back(k); }

  template <class Step>
  void each(Step&& step) {
    for (int32_t k = 0; k < size(); ++k) {
      if (gone(k)) continue;
      select(k);
      step(k);
    }
  }
  void poll_all(int32_t rounds = 3) {
    for (int32_t i = 0; i < rounds; ++i) each([](int32_t) { poll_network_messages(); });
  }
  // Every machine looks for the others until all know each other.
  void discover() {
    for (int32_t round = 0; round < 3; ++round) {
      each([](int32_t) { broadcast_find_connections(); });
      poll_all();
    }
  }
  // Each machine's own helicopter drone and the others' ones, as a mission
  // start binds them.
  void give_drones() {
    each([this](int32_t k) {
      Drone* d = drones_[static_cast<size_t>(k)].get();
      for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
        d[c] = Drone{};
        d[c].number = c;
        d[c].instance.world = &d[c].viewpoint;
        PlayerListEntry& e = multi_player_list[c];
        if (e.connection_number >= 0) e.drone = &d[c];
      }
    });
  }
  const std::string& name(int32_t k) const { return names_[static_cast<size_t>(k)]; }

 private:
  DatagramHub& hub_;
  Nodes nodes_;
  std::vector<NetGameMachine*> machines_;
  std::vector<std::unique_ptr<Drone[]>> drones_;
  std::vector<std::string> names_;
  std::vector<int32_t> gone_;
  int32_t current_ = -1;
  std::function<void(int32_t)> exchange_world_;
};

// Hub addresses that sort neither in the order the machines are added nor
// by their first bytes alone.
inline uint32_t host(int32_t k) {
  static const uint32_t hosts[] = {0xC0A80107, 0x0A000002, 0xC0A80107, 0x0A000001,
                                   0xFE000001, 0x0A000002, 0x01020304, 0xC0A80101};
  return hosts[k % 8] + static_cast<uint32_t>(k / 8);
}

// The machines added find each other, take a deathmatch's set-up and go
// through the client-server start; each one's connection number is
// returned by machine.
inline std::vector<int32_t> start_deathmatch(Machines& m) {
  m.discover();
  std::vector<int32_t> number(static_cast<size_t>(m.size()), -1);
  two_player_setup.player_game_mode = GAME_MODE_DEATHMATCH;
  game_loop_active = 1;
  m.each([&](int32_t k) {
    general_initialise_connection();
    EXPECT_EQ(client_server, 1);
    EXPECT_EQ(server_connection_number, 0);
    initialise_multi_player_kill_record();
    number[static_cast<size_t>(k)] = my_connection_number;
    if (is_this_machine_server()) begin_server_init_sync();
    else begin_client_init_sync();
  });
  std::vector<int32_t> done(static_cast<size_t>(m.size()), 0);
  for (int32_t round = 0; round < 100; ++round) {
    m.each([&](int32_t k) {
      if (done[static_cast<size_t>(k)]) return;
      done[static_cast<size_t>(k)] = is_this_machine_server() ? server_init_sync_step() : client_init_sync_step();
    });
    set_clock(clock() + 50);
  }
  m.each([&](int32_t k) {
    EXPECT_EQ(done[static_cast<size_t>(k)], 1);
    EXPECT_EQ(server_state.server_in_game, 1);
  });
  EXPECT_EQ(game_loop_active, 1);
  return number;
}

// One frame of a client-server game: every machine's send, then the
// server's wait, then the clients' waits. `fly(k)` puts machine k's
// helicopter where it is in this frame (its `model_vp`).
inline void fly_client_server_frame(Machines& m, const std::function<void(int32_t)>& fly) {
  m.each([&](int32_t k) {
    fly(k);
    general_send_game_sync();
  });
  m.each([&](int32_t k) {
    fly(k);
    if (is_this_machine_server()) general_wait_sync();
  });
  m.each([&](int32_t k) {
    fly(k);
    if (!is_this_machine_server()) general_wait_sync();
  });
  set_clock(clock() + 10);
}

}  // namespace vrel::test
