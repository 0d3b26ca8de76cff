// One dispatch step of a full mission of 400 drones of every class (the
// mission of bench/moving_mission.h); "instructions" is per drone where the
// processor's counter can be read.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/instruction_counter.h"
#include "bench/moving_mission.h"

namespace vrel {
namespace {

void BM_UpdateDronesStepOf400DronesOfEveryClass(benchmark::State& state) {
  const int drones = bench::make_moving_mission();
  const bench::InstructionCounter counter;
  long long instructions = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    counter.start();
    update_drones();
    instructions += std::max(counter.stop(), 0LL);
    game_clock_time += 4;
    ++steps;
  }
  int killed = 0, standing = 0;
  for (Task* t = get_first_task(); t; t = t->next)
    for (const Drone* d = t->first_drone; d; d = d->next) {
      killed += d->killed;
      standing += d->speed == 0;
    }
  if (killed) state.SkipWithError("a drone left the theatre");
  state.counters["standing"] = standing;
  state.counters["instructions"] =
      benchmark::Counter(static_cast<double>(instructions) / static_cast<double>(steps * drones));
  state.SetItemsProcessed(state.iterations() * drones);
  destroy_all_tasks();
  deinitialise_3d_visual();
}
BENCHMARK(BM_UpdateDronesStepOf400DronesOfEveryClass)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
