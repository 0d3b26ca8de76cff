// One steering step of a full mission's aircraft and ships: 400 drones
// (helicopters, fixed-wing aircraft and ships) flying looping routes over the
// first sample theatre, with its terrain and ground objects; "instructions"
// is per drone where the processor's counter can be read.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/sample_theatre_bench.h"
#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/frame_driver.h"
#include "source/drone/drone_steering.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"

namespace vrel {
namespace {

constexpr int TASKS = 25;
constexpr int DRONES = MAX_DRONES / TASKS;
constexpr int32_t FEET = 256;

// The first of the candidates the sample library holds.
int32_t first_object(std::initializer_list<int32_t> candidates) {
  for (int32_t n : candidates)
    if (find_3d_object_header(n)) return n;
  return DEFAULT_DRONE_OBJECT;
}

std::vector<Drone*> make_steered_mission() {
  initialise_drone_headers();
  const int32_t kinds[3] = {first_object({64, 507, 686, 307}), first_object({234, 3, 34}),
                            first_object({320, 489, 514, 130})};
  std::vector<Drone*> drones;
  for (int t = 0; t < TASKS; ++t) {
    Task* task = create_task();
    set_task_side(task, 1 + t % 2);
    set_task_type(task, 9);
    for (int i = 0; i < DRONES; ++i) {
      const int kind = (t * DRONES + i) % 3;
      Drone* d = create_drone(task);
      set_drone_object_number(d, kinds[kind]);
      const int32_t x = (12 + t) << 22, y = (12 + i * 2) << 22;
      const int32_t z = kind == 2 ? 0 : 1500 * FEET;
      set_mobile_object(&d->instance, x, y, z);
      d->speed = kind == 1 ? 151200 : kind == 0 ? 43200 : 8000;
      // A box of four waypoints, each a mile and a half on.
      const int32_t side = 2027520;
      const int32_t corners[4][2] = {{0, side}, {side, side}, {side, 0}, {0, 0}};
      for (const auto& c : corners) {
        Waypoint* w = append_waypoint(d);
        set_waypoint_position(w, x + c[0], y + c[1], z == 0 ? 0 : z + c[0] / 8);
        set_waypoint_speed(w, d->speed);
      }
      d->current_waypoint = d->first_waypoint;
      drones.push_back(d);
    }
  }
  return drones;
}

void BM_SteeringStepOf400AircraftAndShips(benchmark::State& state) {
  initialise_3d_visual(bench::sample_theatre());
  initialise_mobile_object_map();
  delta_time = 42949673;  // a fiftieth of a second
  const std::vector<Drone*> drones = make_steered_mission();
  const bench::InstructionCounter counter;
  long long instructions = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    counter.start();
    for (Drone* d : drones) {
      if (d->drone_class == DRONE_CLASS_SHIP)
        update_water_drone(d);
      else
        update_air_drone(d);
    }
    instructions += std::max(counter.stop(), 0LL);
    benchmark::DoNotOptimize(drones.front()->viewpoint.x);
    ++steps;
  }
  int killed = 0;
  for (const Drone* d : drones) killed += d->killed;
  if (killed) state.SkipWithError("a drone left the theatre");
  state.counters["instructions"] =
      benchmark::Counter(static_cast<double>(instructions) / static_cast<double>(steps * drones.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(drones.size()));
  destroy_all_tasks();
  deinitialise_3d_visual();
}
BENCHMARK(BM_SteeringStepOf400AircraftAndShips)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
