// The figures of a whole flight, each model in a process of its own: the
// start-up's time, the time from the take-off to the first frame, the
// minute's own time and the process's peak memory. The sample tree is
// built first in a child process, so its making counts in none of them.
// "battle" flies the realistic model through the fight of bench/
// battle_flight.h gathered in view, its front running east from just ahead
// of the helicopter's pad, placed after the first frame; the round pool is
// topped up to 1024 after every frame.
//   vrel-flight-figures [realistic|stable|arcade|vector|battle]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/battle_flight.h"
#include "library/debug/debug_log.h"
#include "library/system/exit_list.h"
#include "source/entry/tests/whole_flight.h"
#include "source/tests/scripted_pilot.h"

namespace {

using namespace vrel;
using namespace vrel::whole_flight;

struct Model {
  const char* name;
  int32_t id;
  bool battle = false;
};
constexpr Model models[] = {{"realistic", FLIGHT_MODEL_REALISTIC},
                            {"stable", FLIGHT_MODEL_STABLE},
                            {"arcade", FLIGHT_MODEL_ARCADE},
                            {"vector", FLIGHT_MODEL_VECTOR},
                            {"battle", FLIGHT_MODEL_REALISTIC, true}};

// What the fight's last frame had: drones and rounds in flight, and what its
// 3D scene queued.
void print_battle_frame() {
  int32_t drones = 0;
  for (const Drone* d : bench::battle().drones) drones += !d->killed;
  const test::QueuedEntries queued = test::count_queued_entries();
  std::printf("the fight's last frame: %d drones alive, %d rounds, %d objects, %d shadows and %d puffs drawn\n",
              drones, get_number_active_rounds(), queued.objects, queued.shadows, queued.puffs);
}

bool build_tree_apart(const std::string& directory) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) _exit(data_builder::build_data_tree(directory) > 0 ? 0 : 1);
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double mebibytes(int64_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

}  // namespace

int main(int argc, char** argv) {
  const char* wanted = argc > 1 ? argv[1] : "arcade";
  const Model* model = nullptr;
  for (const Model& m : models) {
    if (std::strcmp(m.name, wanted) == 0) model = &m;
  }
  if (!model) {
    std::fprintf(stderr, "usage: %s [realistic|stable|arcade|vector|battle]\n", argv[0]);
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  install_debug_log();
  test_support::TemporaryTree data;
  if (!build_tree_apart(data.rop())) {
    std::fprintf(stderr, "vrel-flight-figures: the sample tree could not be built\n");
    return 1;
  }
  const int64_t before = peak_memory_bytes();
  SampleProgram program(data.rop());
  if (!program.started()) {
    std::fprintf(stderr, "vrel-flight-figures: the program did not start\n");
    return 1;
  }
  const int64_t after_start = peak_memory_bytes();
  flight_test::ScriptedPilot pilot(model->id);
  const auto start = std::chrono::steady_clock::now();
  const bool battle = model->battle;
  const FlightRecord record = program.fly(model->id, 60 * FRAMES_PER_SECOND, [&pilot, battle](int32_t frame) {
    pilot.fly(frame_time);
    if (!battle) return;
    if (frame == 1) {
      invulnerable = 1;  // the helicopter flies on through the fight
      initialise_weapon_data();  // as a mission's reading does
      bench::place_battle(start_x + bench::FIGHT_AHEAD, start_y, bench::BATTLE_SPREAD_IN_VIEW);
    }
    bench::top_up_battle_rounds();
  });
  const double flight = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("model %s: %d frames, landing grades %zu, die flag %d\n", model->name, record.frames,
              record.landing_grades.size(), record.die_flag);
  if (battle) print_battle_frame();
  std::printf("start-up (without the intro)  %8.1f ms\n", program.start_up_seconds() * 1e3);
  std::printf("take-off to the first frame   %8.1f ms\n", program.first_frame_seconds() * 1e3);
  std::printf("start to the first frame      %8.1f ms\n",
              (program.start_up_seconds() + program.first_frame_seconds()) * 1e3);
  std::printf("the minute's %d frames        %8.1f ms (%.2f ms a frame)\n", record.frames, flight * 1e3,
              flight * 1e3 / std::max(record.frames, 1));
  std::printf("peak memory before start-up   %8.1f MiB\n", mebibytes(before));
  std::printf("peak memory after start-up    %8.1f MiB\n", mebibytes(after_start));
  std::printf("peak memory of the flight     %8.1f MiB\n", mebibytes(peak_memory_bytes()));
  // The program's way out, while its own tree is the current directory:
  // run after main, the exit list would save its preferences wherever the
  // figures were started.
  do_registered_exits();
  return 0;
}
