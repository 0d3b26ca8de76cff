// Two processes of the program joined as pilot and gunner of one helicopter,
// by a pseudo-terminal pair as by a cable, and by TCP on the loopback: the
// pilot flies the scripted circuit for 30 seconds, the gunner's machine
// follows it frame by frame from the pilot's packets. The set-up screens do
// not exist yet, so each process is put in its seat as the hand-shake would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "library/os/byte_port.h"
#include "library/system/secure_link.h"
#include "library/system/serial_comms.h"
#include "source/entry/tests/whole_flight.h"
#include "source/tests/scripted_pilot.h"
#include "source/zknet/links.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/serial_link.h"
#include "source/zknet/two_player_packets.h"

namespace vrel {
namespace {

using namespace whole_flight;

constexpr int32_t FLIGHT_FRAMES = 30 * FRAMES_PER_SECOND;

struct Seat {
  const char* name;
  int32_t control;
};
constexpr Seat PILOT{"pilot", CONTROL_PILOT};
constexpr Seat GUNNER{"gunner", CONTROL_GUNNER};

// What a seat saw: its path, its die flag and the packets it took and dropped.
struct SeatRecord {
  std::vector<PathPoint> path;
  int32_t die_flag = -1;
  int32_t applied = 0, dropped = 0;
};

void write_record(const std::string& file, const FlightRecord& flight) {
  std::ofstream out(file);
  for (const PathPoint& p : flight.path) {
    out << "path " << p.frame << ' ' << p.x << ' ' << p.y << ' ' << p.z << ' ' << p.heading << '\n';
  }
  out << "die " << flight.die_flag << '\n';
  out << "packets " << two_player.counts.packets_applied << ' ' << two_player.counts.packets_dropped << '\n';
}

bool read_record(const std::string& file, SeatRecord& r) {
  std::ifstream in(file);
  std::string kind;
  while (in >> kind) {
    if (kind == "path") {
      PathPoint& p = r.path.emplace_back();
      in >> p.frame >> p.x >> p.y >> p.z >> p.heading;
    } else if (kind == "die") {
      in >> r.die_flag;
    } else if (kind == "packets") {
      in >> r.applied >> r.dropped;
    }
  }
  return r.die_flag >= 0;
}

// One seat's process: the program started on the shared sample tree, its
// port opened by name (the pilot's, or the name the pilot passes on), the
// seat taken, the flight flown.
class SeatProcess {
 public:
  SeatProcess(const Seat& seat, const std::string& data, const std::string& port, int name_pipe[2])
      : file_(std::string("/tmp/vrel-two-player-") + seat.name + "-" + std::to_string(getpid())) {
    pid_ = fork();
    if (pid_ != 0) return;
    std::_Exit(run(seat, data, port, name_pipe));
  }
  ~SeatProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::remove(file_.c_str());
  }
  bool finish(SeatRecord& record) {
    int status = 0;
    const bool waited = pid_ > 0 && waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0 && read_record(file_, record);
  }

 private:
  int run(const Seat& seat, const std::string& data, std::string port, int name_pipe[2]) {
    close(name_pipe[seat.control == CONTROL_PILOT ? 0 : 1]);
    SampleProgram program(data);
    if (!program.started()) return 2;
    if (seat.control == CONTROL_GUNNER) {
      // The pilot's end says where to find it.
      char name[SERIAL_NAME_SIZE] = {};
      if (read(name_pipe[0], name, sizeof name - 1) <= 0) return 3;
      port = name;
    }
    set_serial_port_name(0, port.c_str(), false);
    if (!initialise_serial_comms(0, 7, SERIAL_DIRECT, IRQ_DEFAULT)) return 4;
    if (seat.control == CONTROL_PILOT) {
      std::string name = byte_port_peer_name(serial_comms.device);
      if (name.empty()) name = "tcp:127.0.0.1:" + std::to_string(byte_port_local_port(serial_comms.device));
      if (write(name_pipe[1], name.c_str(), name.size()) != static_cast<ssize_t>(name.size())) return 5;
    }
    // The other end there before the first frame (the hand-shake's part).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!byte_port_carrier(serial_comms.device)) {
      if (std::chrono::steady_clock::now() > deadline) return 6;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // What the two-player screen and the hand-shake leave for the flight.
    reset_secure();
    serial_link_connected = 1;
    two_player_setup.connection_type = 1;
    two_player_setup.player_game_mode = GAME_MODE_PILOT_GUNNER;
    two_player_setup.position = seat.control == CONTROL_PILOT ? 0 : 1;
    my_connection_number = two_player_setup.position;
    flight_test::ScriptedPilot pilot(FLIGHT_MODEL_STABLE);
    const FlightRecord flight =
        program.fly(FLIGHT_MODEL_STABLE, FLIGHT_FRAMES, [&pilot, &seat](int32_t) {
          if (seat.control == CONTROL_PILOT) pilot.fly(frame_time);
        });
    write_record(file_, flight);
    deinitialise_serial_comms();
    return 0;
  }

  std::string file_;
  pid_t pid_ = -1;
};

class TwoPlayerFlight : public ::testing::TestWithParam<const char*> {};

TEST_P(TwoPlayerFlight, TheGunnersMachineFollowsThePilotsEveryFrame) {
  test_support::TemporaryTree tree;
  ASSERT_GT(data_builder::build_data_tree(tree.rop()), 0);
  int name_pipe[2];
  ASSERT_EQ(pipe(name_pipe), 0);
  SeatProcess pilot(PILOT, tree.rop(), GetParam(), name_pipe);
  SeatProcess gunner(GUNNER, tree.rop(), "", name_pipe);
  close(name_pipe[0]);
  close(name_pipe[1]);
  SeatRecord flown, followed;
  ASSERT_TRUE(pilot.finish(flown)) << "the pilot's program failed";
  ASSERT_TRUE(gunner.finish(followed)) << "the gunner's program failed";

  EXPECT_EQ(flown.die_flag, DIE_FLYING);
  EXPECT_EQ(followed.die_flag, DIE_FLYING);
  ASSERT_EQ(flown.path.size(), std::size_t{FLIGHT_FRAMES});
  ASSERT_EQ(followed.path.size(), std::size_t{FLIGHT_FRAMES});
  EXPECT_EQ(flown.dropped + followed.dropped, 0);
  EXPECT_EQ(flown.applied, FLIGHT_FRAMES);
  EXPECT_EQ(followed.applied, FLIGHT_FRAMES);
  // The helicopter flew: it climbed and moved away from the pad.
  const PathPoint& start = flown.path.front();
  const auto highest = std::max_element(flown.path.begin(), flown.path.end(),
                                        [](const PathPoint& a, const PathPoint& b) { return a.z < b.z; });
  EXPECT_GT(highest->z - start.z, 100 * FOOT);
  // Each frame the gunner's machine shows where the pilot's was at the end
  // of the frame before: the packet a frame sends holds the last frame's
  // flight.
  for (std::size_t i = 1; i < followed.path.size(); ++i) {
    const PathPoint& g = followed.path[i];
    const PathPoint& p = flown.path[i - 1];
    ASSERT_TRUE(g.x == p.x && g.y == p.y && g.z == p.z && g.heading == p.heading)
        << "the gunner's frame " << g.frame << " is not the pilot's frame " << p.frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Joined, TwoPlayerFlight, ::testing::Values("pty", "listen:127.0.0.1:0"),
                         [](const auto& info) { return std::string(info.index == 0 ? "ByAPseudoTerminal" : "ByTcp"); });

}  // namespace
}  // namespace vrel
