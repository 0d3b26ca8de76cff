// A full redraw of the planning map's three layers, the whole theatre with
// a mission's routes, sides and threats.
#include <benchmark/benchmark.h>

#include "bench/instruction_counter.h"
#include "bench/planning_map.h"
#include "library/graphics/screen.h"

namespace vrel {
namespace {

void BM_PlanningMapFullRedraw(benchmark::State& state) {
  bench::prepare_planning_map();
  bench::InstructionCounter counter;
  long long instructions = 0;
  int64_t redraws = 0;
  for (auto _ : state) {
    counter.start();
    bench::redraw_planning_map();
    const long long counted = counter.stop();
    if (counted >= 0) instructions += counted;
    benchmark::DoNotOptimize(map_layers.map_object_waypoints->pixels[0]);
    ++redraws;
  }
  if (counter.fd >= 0) state.counters["instructions"] = benchmark::Counter(double(instructions) / double(redraws));
}
BENCHMARK(BM_PlanningMapFullRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vrel
