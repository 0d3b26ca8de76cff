// One war-model step of a mission at war (bench/war_model_mission.h): the
// engage step of 400 armed drones and the air-defence sites round the
// player; "instructions" is per drone where the processor's counter can be
// read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/instruction_counter.h"
#include "bench/war_model_mission.h"

namespace vrel {
namespace {

void BM_WarModelStepOf400ArmedDrones(benchmark::State& state) {
  const std::vector<Drone*> drones = bench::make_warring_mission();
  const bench::InstructionCounter counter;
  long long instructions = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    counter.start();
    bench::step_war_model();
    instructions += std::max(counter.stop(), 0LL);
    ++steps;
  }
  state.counters["instructions"] =
      benchmark::Counter(static_cast<double>(instructions) / static_cast<double>(steps * drones.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(drones.size()));
  bench::end_warring_mission();
}
BENCHMARK(BM_WarModelStepOf400ArmedDrones)->Unit(benchmark::kMicrosecond);

// The place and remove hooks: every drone hopping one sector east and back.
void BM_WarModelRelistingOf400Drones(benchmark::State& state) {
  const std::vector<Drone*> drones = bench::make_warring_mission();
  for (auto _ : state) {
    for (Drone* d : drones) move_mobile_object(&d->instance, bench::SECTOR, 0, 0);
    for (Drone* d : drones) move_mobile_object(&d->instance, -bench::SECTOR, 0, 0);
  }
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<int64_t>(drones.size()));
  bench::end_warring_mission();
}
BENCHMARK(BM_WarModelRelistingOf400Drones)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
