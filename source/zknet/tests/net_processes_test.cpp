// Three processes on one machine over UDP on the loopback: they find each
// other with no set-up, start a client-server deathmatch, fly its frames on
// the real clock while claiming kills, and end with the same kill scores.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "source/menus/game_flow.h"
#include "source/zknet/tests/net_machines.h"

namespace vrel::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t PLAYERS = 3;

// Crosses the pipe as raw bytes, so it must stay a plain struct without pointers or strings. The
// defaults describe a process whose network never came up: number -1 and not flying.
struct Report {
  int32_t number = -1;
  int32_t flying = 0;
  int32_t claimed = 0;
  int32_t frames = 0;
  int32_t scores[MAX_CONNECTIONS] = {};
};

// Set before the forks, so each child inherits the same instant and the times below mean the same
// moment in all three processes.
Clock::time_point t0;

double seconds_since_start() { return std::chrono::duration<double>(Clock::now() - t0).count(); }
// The game's 200 Hz clock from the real one.
void follow_real_clock() { set_clock(static_cast<int32_t>(seconds_since_start() * 200) + 1000); }
// Doubles as the network wait hook, so the game clock keeps following real time while the network
// code waits: 0.5 s after the start it reads 0.5 * 200 + 1000 = 1100.
void pause_a_moment() {
  std::this_thread::sleep_for(std::chrono::microseconds(500));
  follow_real_clock();
}
// Takes a moment counted from t0, not a duration; if that moment has passed it returns without
// polling.
void poll_until(double seconds) {
  while (seconds_since_start() < seconds) {
    poll_network_messages();
    pause_a_moment();
  }
}

// Runs once per process, through fixed moments counted from t0. It leaves model_vp pointing at a
// local, so the caller may only send the report and exit.
Report play(int32_t socket, int32_t k) {
  NetworkTransport transport;
  select_network_transport(&transport);
  UdpCarrierSettings settings;
  settings.broadcast_address = LOOPBACK_BROADCAST;
  settings.own_address = LOOPBACK_ADDRESS;
  use_network_carrier(make_udp_carrier(settings));
  transport.socket_number = socket;
  Report report;
  if (install_network() != 1) return report;
  register_network_receive(zknet_receive);
  set_network_wait_hook(pause_a_moment);
  network_active = 1;
  my_connection_number = -1;
  std::snprintf(net_game.my_current_zknet_name, sizeof net_game.my_current_zknet_name, "Proc%d", k);
  initialise_multi_player_data();
  follow_real_clock();

  // The lobby: a find every tenth of a second.
  while (seconds_since_start() < 2.0) {
    broadcast_find_connections();
    poll_until(seconds_since_start() + 0.1);
  }
  // Take-off: the deathmatch's start.
  two_player_setup.player_game_mode = GAME_MODE_DEATHMATCH;
  game_flow = GAME_FLOW_NETWORK_DEATHMATCH;
  game_loop_active = 1;
  general_initialise_connection();
  initialise_multi_player_kill_record();
  set_sort_connections(0);
  if (is_this_machine_server()) server_network_init_sync();
  else client_network_init_sync();
  report.number = my_connection_number;
  // Three seconds of flying; the server keeps serving a little longer so
  // that no client's last frame waits in vain.
  Viewpoint at{0x00400000 + k * 8192, 0x00800000, 64000, {}};
  at.matrix.m[1][1] = 0x7FFFFFFF;
  model_vp = &at;
  const bool server = is_this_machine_server();
  const double end = server ? 10.0 : 9.0;
  // The next player in a ring: 0 claims 1, 1 claims 2, 2 claims 0.
  const int32_t victim = (my_connection_number + 1) % PLAYERS;
  while (game_loop_active && seconds_since_start() < end) {
    const double frame_start = seconds_since_start();
    at.x += 64;
    // Staggers the claims: player process 1 claims in frames 1, 11, 21 and 31. None starts after
    // 8.5 s, which leaves time for the last one to spread before the flying ends.
    if (report.frames % 10 == k && report.claimed < 4 && seconds_since_start() < 8.5) {
      network_send_kill_user(victim);
      ++report.claimed;
    }
    general_send_game_sync();
    general_wait_sync();
    ++report.frames;
    // Holds the pace to at most 20 frames a second, still receiving meanwhile; a frame that took
    // longer goes straight on.
    poll_until(frame_start + 0.05);
  }
  report.flying = game_loop_active;
  // All three keep receiving past the server's last frame, so late kill messages are counted
  // before the scores are copied.
  poll_until(11.0);
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) report.scores[c] = multi_player_kill_record[c];
  return report;
}

TEST(NetProcesses, ThreeProcessesFlyADeathmatchAndEndWithTheSameKillList) {
  const int32_t socket = process_socket_number(2);
  // The delay lets all three forks finish before any child starts.
  t0 = Clock::now() + std::chrono::milliseconds(300);
  int pipes[PLAYERS][2];
  pid_t children[PLAYERS];
  for (int32_t k = 0; k < PLAYERS; ++k) {
    ASSERT_EQ(pipe(pipes[k]), 0);
    children[k] = fork();
    ASSERT_GE(children[k], 0);
    if (children[k] == 0) {
      std::this_thread::sleep_until(t0);
      const Report report = play(socket, k);
      const ssize_t written = write(pipes[k][1], &report, sizeof report);
      // Skips the rest of the test and the parent's exit handlers, which the child inherited.
      _exit(written == static_cast<ssize_t>(sizeof report) ? 0 : 1);
    }
    // With its own write end closed, the parent's read ends if a child dies without reporting,
    // instead of blocking for good.
    close(pipes[k][1]);
  }
  Report reports[PLAYERS];
  for (int32_t k = 0; k < PLAYERS; ++k) {
    EXPECT_EQ(read(pipes[k][0], &reports[k], sizeof reports[k]), static_cast<ssize_t>(sizeof reports[k]));
    close(pipes[k][0]);
    int status = 0;
    waitpid(children[k], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << k;
  }
  std::set<int32_t> numbers;
  int32_t claimed[MAX_CONNECTIONS] = {};
  for (const Report& r : reports) {
    numbers.insert(r.number);
    EXPECT_EQ(r.flying, 1);
    EXPECT_GT(r.frames, 20);
    // Indexed by connection number, since process k need not have been given number k.
    if (r.number >= 0) claimed[r.number] = r.claimed;
  }
  EXPECT_EQ(numbers, (std::set<int32_t>{0, 1, 2}));
  for (int32_t k = 0; k < PLAYERS; ++k) {
    SCOPED_TRACE(k);
    for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
      EXPECT_EQ(reports[k].scores[c], reports[0].scores[c]) << c;
      // A score belongs to the claimer: four claims by player 2 must read 4 in row 2 of every
      // process, and unused rows must read 0.
      EXPECT_EQ(reports[k].scores[c], claimed[c]) << c;
    }
    // Without this, a game in which nobody claimed anything would pass with all scores zero.
    EXPECT_GT(reports[k].claimed, 0);
  }
}

}  // namespace
}  // namespace vrel::test
