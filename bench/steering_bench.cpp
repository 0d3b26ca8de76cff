// One steering step of a full mission's aircraft and ships (the mission of
// bench/steered_mission.h, with the theatre's terrain and ground objects);
// "instructions" is per drone where the processor's counter can be read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/instruction_counter.h"
#include "bench/steered_mission.h"

namespace vrel {
namespace {

void BM_SteeringStepOf400AircraftAndShips(benchmark::State& state) {
  const std::vector<Drone*> drones = bench::make_steered_mission();
  const bench::InstructionCounter counter;
  long long instructions = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    counter.start();
    bench::steer_mission(drones);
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
